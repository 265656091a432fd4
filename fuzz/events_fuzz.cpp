// The timed-event schedule on any EVENTS file: the next event is chosen at noon and just
// before midnight, its status-bar text always fills its 50 columns, and the door's share
// of the event runs (on a local node, so the modem commands go nowhere). An event that
// shows a text file is chosen and described but not run: its argument is a file name
// from the schedule, and the fuzzer is not to read host files with it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "kit/core/event_text.h"
#include "kit/supervision/events.h"
#include "platform/dos/program_exit.h"

namespace {

constexpr std::size_t kStatusTextColumns = 50;

void ChooseAndRun(fuzz::FuzzDoor& door, const dos::DateTime& now) {
  kit::DoorRun& run = door.run();
  door.door.clock.Set(now);
  kit::testing::GiveTime(run, 3600);
  kit::RunEvents(run);
  fuzz::Check(kit::NextEventText(run).size() == kStatusTextColumns,
              "the event's text fills its columns");
  if (kit::EventShowsFile(run.state().NextEvent.action)) return;
  kit::EventAction(run);
  fuzz::Check(kit::NextEventText(run).size() == kStatusTextColumns,
              "the event's text fills its columns after it ran");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::BoardDir().Write("EVENTS.3", std::string(fuzz::Bytes(data, size)));
  fuzz::FuzzDoor door;
  kit::DoorRun& run = door.run();
  run.config.SetStr(kit::BoardConfig::kSystemDir, "C:");
  run.info.SetU8(kit::DoorInfo::kNode, 3);
  run.state().LastEvent = {"xx:xx", 0, ""};
  run.state().NextEvent = {"07:00", 0x11, "before"};
  try {
    ChooseAndRun(door, {2026, 12, 22, 12, 0, 30, 0});
    ChooseAndRun(door, {2026, 12, 22, 23, 59, 30, 0});
  } catch (const dos::ProgramExit&) {
    fuzz::Check(false, "a readable schedule never ends the program");
  }
  return 0;
}
