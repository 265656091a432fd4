// Test helpers for the door's waits: an idle wait that moves the fake clock on, so a key
// loop with nothing to read lets time pass; the exit code of a run that ends the program;
// and the text of the local screen. Tests only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/core/door_run.h"
#include "platform/dos/program_exit.h"
#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/screen_text.h"
#include "text/text_helpers.h"

namespace kit::testing {

using pc::testing::ScreenRow;

// Each idle wait of the machine advances the fake clock by `step_ms`, and may run a hook
// (to let a key arrive at a chosen moment).
class ClockAdvancingWaiter : public pc::IdleWaiter {
 public:
  ClockAdvancingWaiter(dos::FakeClock& clock, std::uint32_t step_ms)
      : clock_(clock), step_ms_(step_ms) {}
  bool WaitForInput(int) override {
    clock_.Advance(step_ms_);
    ++waits;
    if (on_wait) on_wait();
    return false;
  }
  std::function<void()> on_wait;
  int waits = 0;

 private:
  dos::FakeClock& clock_;
  std::uint32_t step_ms_;
};

// The sysop's keys typed ahead, handed to the BIOS keyboard as it has room (its buffer
// holds 15 keys). Plain keys as their byte, extended keys as 0 and the scan code.
class ScriptedKeys : public pc::KeySource {
 public:
  std::optional<std::uint8_t> NextByte() override {
    if (bytes.empty()) return std::nullopt;
    std::uint8_t b = static_cast<std::uint8_t>(bytes.front());
    bytes.erase(0, 1);
    return b;
  }
  void Type(const std::string& keys) { bytes += keys; }
  void TypeExtended(std::uint8_t scan) {
    bytes.push_back('\0');
    bytes.push_back(static_cast<char>(scan));
  }
  std::string bytes;
};

// The exit code when `body` ends the program, nothing when it returns.
inline std::optional<int> ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const dos::ProgramExit& e) {
    return e.code;
  }
  return std::nullopt;
}

// One row of the local screen as its characters, trailing blanks dropped.
inline std::string ScreenRow(const pc::Machine& m, int row) {
  return ScreenRow(m.video, row);
}

// The whole local screen, one line per row.
inline std::string ScreenText(const pc::Machine& m) {
  std::string s;
  for (int row = 1; row <= m.video.rows(); ++row) s += ScreenRow(m, row) + "\n";
  return s;
}

// A caller who has time: a long allowance counted from the clock's present time.
inline void GiveTime(DoorRun& run, std::int32_t seconds) {
  run.info.SetStr(DoorInfo::kEnterTime, text::TimeStr(run.machine.Now()).view());
  run.state().SecondsAllowed = seconds;
}

}  // namespace kit::testing
