// A display file of any bytes, shown as the board's screens are: SHOW.ANS and SHOW.ASC
// hold the input, and the file display picks one by the caller's graphics mode, with its
// @-codes, ANSI and paging (Enter answers every more-prompt); then the plain display
// shows the same file line by line. Either way the display ends, and a file it could
// open never ends the program.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kit/files/display_file.h"
#include "platform/dos/program_exit.h"

namespace {

void Show(const char* graphics) {
  fuzz::FuzzDoor door;
  kit::DoorRun& run = door.run();
  run.info.SetStr(kit::DoorInfo::kGraphicsMode, graphics);
  run.state().PagingOn = true;
  try {
    fuzz::Check(kit::DisplayFile(run, "C:\\SHOW"), "the file display opens the file");
    fuzz::Check(kit::DisplayFilePlain(run, "C:\\SHOW"), "the plain display opens the file");
  } catch (const dos::ProgramExit&) {
    fuzz::Check(false, "a readable display file never ends the program");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz::Bytes(data, size));
  fuzz::BoardDir().Write("SHOW.ANS", bytes);
  fuzz::BoardDir().Write("SHOW.ASC", bytes);
  Show("ANS");
  Show("ASC");
  return 0;
}
