// A send held by a caller who stopped reading, on both driver paths: what ends the hold,
// how soon, and what the door does then.
#include "kit/comm/send_hold.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/comm/comm.h"
#include "kit/core/node_status.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/dos/dos_file.h"
#include "platform/pc/scan_codes.h"

namespace kit {
namespace {

using testing::ExitCodeOf;
using testing::kFossilDriver;
using testing::kUartDriver;
using testing::ScriptedKeys;
using testing::SerialDoor;

constexpr std::uint64_t kMinute = 60 * 1000;

struct HeldDoor : SerialDoor {
  explicit HeldDoor(std::uint8_t kind) : SerialDoor(kind, 38400) {
    testing::GiveTime(run, 3600);
    machine.keyboard.AttachSource(&keys);
    line.SetClearToSend(false);
  }
  // Runs `what` at `at_ms` of the door's clock (once), from inside the hold.
  void At(std::uint64_t at_ms, std::function<void()> what) {
    line.SetPumpHook([this, at_ms, what, done = false]() mutable {
      if (!done && clock.elapsed_ms() >= at_ms) done = true, what();
    });
  }
  ScriptedKeys keys;
};

// What ends a hold, on each path: the end comes within a pass of the fault (the FOSSIL
// path adds its driver's own short wait), and the door knows the caller is lost.
TEST(SendHold, EachFaultEndsTheHoldAtOnceAndTheCallerCountsAsLost) {
  struct Case {
    const char* name;
    void (*fault)(HeldDoor&);
  };
  const Case cases[] = {
      {"carrier lost", [](HeldDoor& d) { d.line.SetCarrier(false); }},
      {"SIGTERM", [](HeldDoor& d) { d.host.caller_gone = true; }},
  };
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    for (const Case& c : cases) {
      HeldDoor d(kind);
      d.At(3000, [&] { c.fault(d); });
      ComSendText(d.run, std::string(200, 'x'));
      EXPECT_GE(d.clock.elapsed_ms(), 3000u) << c.name << int(kind);
      EXPECT_LE(d.clock.elapsed_ms(), 3000u + SendHold::kPassMs + pc::fossil::kSendWaitMs)
          << c.name << int(kind);
      EXPECT_TRUE(CallerLost(d.run)) << c.name << int(kind);
    }
  }
}

// The sysop's hang-up key acts during the hold: the run ends through "Sysop hangup."
// (node status 0, exit 0) without waiting for the line; keys typed before it stay.
TEST(SendHold, SysopHangUpKeyEndsTheRunDuringTheHold) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    HeldDoor d(kind);
    d.At(2000, [&] {
      d.keys.Type("a");
      d.keys.TypeExtended(pc::scan::kAltH);
    });
    std::optional<int> code = ExitCodeOf([&] { ComSendText(d.run, "held"); });
    EXPECT_EQ(code, 0) << int(kind);
    EXPECT_LE(d.clock.elapsed_ms(), 2000u + 1000u + pc::fossil::kSendWaitMs + 600u)
        << int(kind);  // the hang-up's own DTR drop follows
    EXPECT_TRUE(d.machine.keyboard.KeyPressed());
    EXPECT_EQ(d.machine.keyboard.ReadKey(), 'a');
  }
}

// The caller's time runs out during the hold: the run ends as the time check ends it.
TEST(SendHold, TimeRunningOutEndsTheRunDuringTheHold) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    HeldDoor d(kind);
    testing::GiveTime(d.run, 60);
    std::optional<int> code = ExitCodeOf([&] { ComSendText(d.run, "held"); });
    EXPECT_EQ(code, 0) << int(kind);
    EXPECT_LE(d.clock.elapsed_ms(), 2 * kMinute) << int(kind);
    EXPECT_LT(d.run.info.SecondsLeft(), 1) << int(kind);
  }
}

// The hold waits on the host's inputs: the caller's XON, arriving while the door waits,
// ends it at the first wait, and the byte goes out.
TEST(SendHold, XonArrivingDuringTheWaitEndsTheHold) {
  SerialDoor d(kUartDriver, 38400);
  testing::GiveTime(d.run, 3600);
  testing::ClockAdvancingWaiter waiter{d.clock, 10};
  d.machine.AttachWaiter(&waiter);
  waiter.on_wait = [&] { d.line.Feed("\x11"); };
  d.Feed("\x13");
  ComSendText(d.run, "x");
  EXPECT_EQ(d.Wire(), "x");
  EXPECT_EQ(waiter.waits, 1);
  EXPECT_FALSE(d.run.uart.xoff_held);
}

// Input the door does not take yet keeps the host's wait returning at once: the hold still
// lasts its time each pass, so it neither spins nor outlives the inactivity limit.
struct InputAlwaysWaiting : pc::IdleWaiter {
  bool WaitForInput(int) override {
    ++waits;
    return true;
  }
  int waits = 0;
};

TEST(SendHold, InputWaitingAtEveryWaitDoesNotTurnTheHoldIntoASpin) {
  HeldDoor d(kUartDriver);
  InputAlwaysWaiting waiter;
  d.machine.AttachWaiter(&waiter);
  ComSendText(d.run, "x");
  EXPECT_GE(d.clock.elapsed_ms(), 4 * kMinute);
  EXPECT_LE(d.clock.elapsed_ms(), 5 * kMinute);
  EXPECT_LE(waiter.waits, 5 * kMinute / SendHold::kPassMs);
  EXPECT_FALSE(ComCarrier(d.run));
}

// A line that never takes a byte: the hold lasts the inactivity limit (five changes of
// the clock minute), then the line is lost and nothing waits for it again.
TEST(SendHold, LineThatNeverMovesIsLostAfterTheInactivityLimit) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    HeldDoor d(kind);
    ComSendText(d.run, "held");
    std::uint64_t waited = d.clock.elapsed_ms();
    EXPECT_GE(waited, 4 * kMinute) << int(kind);
    EXPECT_LE(waited, 5 * kMinute) << int(kind);
    EXPECT_FALSE(ComCarrier(d.run)) << int(kind);
    ComSendText(d.run, "more");
    EXPECT_EQ(d.clock.elapsed_ms(), waited) << int(kind);
  }
}

}  // namespace
}  // namespace kit
