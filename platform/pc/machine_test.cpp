#include "platform/pc/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_line.h"

namespace pc {
namespace {

// Records how long each idle wait may last.
struct RecordingWaiter : IdleWaiter {
  bool WaitForInput(int max_ms) override {
    waits.push_back(max_ms);
    return false;
  }
  std::vector<int> waits;
};

struct IdleMachine {
  IdleMachine() { machine.AttachWaiter(&waiter); }
  // Empty passes of a polling loop until the machine has waited once more.
  int NextWaitMs() {
    std::size_t before = waiter.waits.size();
    while (waiter.waits.size() == before) machine.IdlePoll();
    return waiter.waits.back();
  }
  dos::FakeClock clock;
  Machine machine{clock};
  RecordingWaiter waiter;
};

TEST(Machine, LoopThatNamesNoMomentWaitsAtMostFiftyMs) {
  IdleMachine m;
  EXPECT_EQ(m.NextWaitMs(), 50);
}

TEST(Machine, WaitLastsUntilTheSoonestMomentTheKitNamed) {
  struct Case {
    std::vector<double> named_ms;
    int wait_ms;
  };
  const Case cases[] = {
      {{29755}, 29755},
      {{29755, 120.5}, 121},  // the sooner counts, rounded up
      {{-3}, 0},              // already due: no wait
      {{90000}, 60000},       // never longer than a minute
  };
  for (const Case& c : cases) {
    IdleMachine m;
    for (double ms : c.named_ms) m.machine.ActWithinMs(ms);
    EXPECT_EQ(m.NextWaitMs(), c.wait_ms);
  }
}

TEST(Machine, NamedMomentCountsFromWhenItWasNamed) {
  IdleMachine m;
  m.machine.ActWithinMs(1000);
  m.clock.Advance(400);
  EXPECT_EQ(m.NextWaitMs(), 600);
}

TEST(Machine, NamedMomentIsForgottenAfterTheWait) {
  IdleMachine m;
  m.machine.ActWithinMs(5000);
  EXPECT_EQ(m.NextWaitMs(), 5000);
  EXPECT_EQ(m.NextWaitMs(), 50);
}

// The echo of a key goes out on the first pass that finds nothing, long before the wait.
TEST(Machine, IdlePassSendsWhatTheDoorWroteAtOnce) {
  struct CountingLine : NullLine {
    void Flush() override { ++flushes; }
    int flushes = 0;
  } line;
  IdleMachine m;
  m.machine.serial.AttachLine(1, &line);
  m.machine.IdlePoll();
  EXPECT_EQ(line.flushes, 1);
  EXPECT_TRUE(m.waiter.waits.empty());
  m.machine.serial.AttachLine(1, nullptr);
}

// A key the pump takes from the host on the pass that would wait is no longer in the
// descriptor the wait watches: that pass ends without the wait, so the door looks again.
// The next pass with nothing new waits as before.
TEST(Machine, AKeyTakenOnTheWaitingPassIsLookedAtBeforeAnyWait) {
  MemoryLine line;
  bool feed = false;
  line.SetPumpHook([&] {
    if (feed) line.Feed("k");
    feed = false;
  });
  IdleMachine m;
  m.machine.serial.AttachLine(1, &line);
  m.NextWaitMs();
  int passes = 0;  // empty passes to one wait
  for (std::size_t before = m.waiter.waits.size(); m.waiter.waits.size() == before; ++passes)
    m.machine.IdlePoll();
  const std::size_t waits = m.waiter.waits.size();
  for (int i = 1; i < passes; ++i) m.machine.IdlePoll();
  feed = true;
  m.machine.IdlePoll();
  EXPECT_EQ(line.waiting(), 1u);
  EXPECT_EQ(m.waiter.waits.size(), waits);
  m.machine.IdlePoll();
  EXPECT_EQ(m.waiter.waits.size(), waits + 1);
  m.machine.serial.AttachLine(1, nullptr);
}

}  // namespace
}  // namespace pc
