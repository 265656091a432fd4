// keytry: a small door for trying the caller's side by hand and in the whole-program
// tests (tests/e2e/caller_keys.sh). It tells the caller their screen size, then shows
// each key it reads as "key CH SCAN" in hexadecimal; s asks the size again, q ends.
#include <cstdio>
#include <string>

#include "kit/comm/shutdown.h"
#include "kit/core/door_run.h"
#include "kit/input/key_press.h"
#include "kit/input/screen_size.h"
#include "kit/output/output.h"
#include "kit/run/drop_start.h"
#include "kit/run/startup.h"
#include "platform/host/door_options.h"
#include "platform/host/host_session.h"

namespace {

constexpr host::ProgramText kText{
    "[--dropfile PATH] <node>\n",
    "Shows the caller's screen size and each key the caller or the sysop types.\n",
    "1.0\n",
};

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
  const host::DoorOptions options = host::TakeDoorOptions(argc, argv, kText);
  if (options.exit_code) return *options.exit_code;
  host::HostSession session(argc, argv);
  if (!options.drop_file.empty()) kit::UseDropFile(session.dos(), options.drop_file);
  kit::DoorRun run(session.machine(), session.dos());
  return session.Run([&] { KeyTry(run); });
}
