// What the caller types, through each serial driver (the UART with its receive interrupt
// and ring, and the FOSSIL driver): the door reads lines, keys and more-prompt answers
// from the line, and a door's key reads (ReadKeyPress) and the caller's screen size (a
// cursor-position probe whose answer may be any bytes), the caller's bytes arriving a
// few at a time whenever the door waits. When the caller stops typing the door's idle
// timeout ends the run, as it must: that exit is the only way out of the loop, and any
// other exit is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kit/input/input.h"
#include "kit/input/key_press.h"
#include "kit/input/screen_size.h"
#include "kit/output/output.h"
#include "kit/testing/serial_door.h"
#include "platform/dos/program_exit.h"

namespace {

constexpr std::int16_t kLineLength = 38;

// The caller at the far end of the line: each time the door waits, the next few bytes
// arrive a moment later; once everything is typed, each wait lasts a minute, so the idle
// timeout comes after a few waits.
class Caller : public pc::IdleWaiter {
 public:
  Caller(kit::testing::SerialDoor& door, std::string_view typed) : door_(door), typed_(typed) {}
  bool WaitForInput(int) override {
    if (typed_.empty()) {
      door_.clock.Advance(kIdleStepMs);
      return false;
    }
    door_.clock.Advance(kTypingStepMs);
    TypeSome();
    return true;
  }
  void TypeSome() {
    const std::size_t len =
        std::min<std::size_t>(typed_.size(), 1 + static_cast<unsigned char>(typed_.front()) % 7);
    door_.Feed(typed_.substr(0, len));
    typed_.remove_prefix(len);
  }
  bool done() const { return typed_.empty(); }

 private:
  static constexpr std::uint32_t kTypingStepMs = 10;
  static constexpr std::uint32_t kIdleStepMs = 60 * 1000;
  kit::testing::SerialDoor& door_;
  std::string_view typed_;
};

void Converse(kit::DoorRun& run, kit::testing::SerialDoor& door) {
  const kit::ScreenSize size = kit::CallerScreenSize(run);
  fuzz::Check(size.columns > 0 && size.rows > 0, "a screen has a size");
  for (;;) {
    kit::PrintLn(run, "@X02 ChAt REASON:@X07");
    const text::Str reason = kit::InputLine(run, kLineLength);
    fuzz::Check(reason.size() <= static_cast<std::size_t>(kLineLength), "the line fits");
    kit::PrintLocal(run, reason);
    kit::GetKey(run);
    const kit::KeyPress key = kit::ReadKeyPress(run);
    fuzz::Check(key.ch != 0 || key.scan != 0, "a key is a character or an extended key");
    kit::MorePrompt(run);
    door.TakeWire();
  }
}

void RunDriver(std::uint8_t driver_kind, std::string_view typed) {
  kit::testing::SerialDoor door(
      kit::testing::SerialDoorOptions{.driver_kind = driver_kind, .speed = 38400});
  Caller caller(door, typed);
  door.machine.AttachWaiter(&caller);
  kit::testing::GiveTime(door.run, 24 * 3600);
  door.run.info.SetStr(kit::DoorInfo::kGraphicsMode, "ANS");
  door.run.info.SetU8(kit::DoorInfo::kPageLength, 24);
  door.run.state().PagingOn = true;
  door.run.dos.drives['C'] = fuzz::BoardDir().path();
  door.run.config.SetStr(kit::BoardConfig::kSystemDir, "C:");
  try {
    Converse(door.run, door);
  } catch (const dos::ProgramExit& e) {
    fuzz::Check(e.code == 0 && caller.done(), "only the idle timeout ends the run");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed = fuzz::Bytes(data, size);
  RunDriver(kit::testing::kUartDriver, typed);
  RunDriver(kit::testing::kFossilDriver, typed);
  return 0;
}
