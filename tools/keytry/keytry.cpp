// keytry: a small door for trying the caller's side by hand and in the whole-program
// tests (tests/e2e/caller_keys.sh). It tells the caller their screen size, then shows
// each key it reads as "key CH SCAN" in hexadecimal; s asks the size again, q ends.
#include <cstdio>
#include <string>

#include "doorkit/door.h"

namespace {

std::string Hex(int b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

void ShowSize(kit::DoorRun& run) {
  const kit::ScreenSize size = kit::CallerScreenSize(run);
  kit::PrintLn(run, "size " + std::to_string(size.columns) + "x" + std::to_string(size.rows));
}

void KeyTry(kit::DoorRun& run) {
  kit::DoorStartup(run);
  ShowSize(run);
  for (;;) {
    const kit::KeyPress key = kit::ReadKeyPress(run);
    kit::PrintLn(run, "key " + Hex(key.ch) + " " + Hex(key.scan));
    if (key.ch == 's') ShowSize(run);
    if (key.ch == 'q') break;
  }
  kit::DoorDone(run);
}

}  // namespace

int main(int argc, char** argv) {
  return kit::RunDoor(
      argc, argv,
      {"keytry", "1.0",
       "Shows the caller's screen size and each key the caller or the sysop types."},
      KeyTry);
}
