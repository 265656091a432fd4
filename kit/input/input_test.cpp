/*
 * Checks the key and line readers on a door whose keys come from the local keyboard, with a fake
 * clock in place of real time. Scripted keys are queued first, or typed from inside a wait, and
 * the reader under test then takes them; results are read from the return value, the run's state
 * and the screen. Waits advance the clock, so a reader that finds no key moves towards its
 * inactivity limit instead of hanging. Where a wait ends the run, the call is wrapped so that its
 * exit code can be checked.
 */
#include "kit/input/input.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/pc/scan_codes.h"

namespace kit {
namespace {

using testing::ClockAdvancingWaiter;
using testing::ExitCodeOf;
using testing::ScreenRow;
using testing::ScreenText;

struct LocalDoor : ::testing::Test {
  LocalDoor() {
    door.machine.AttachWaiter(&waiter);
    door.machine.keyboard.AttachSource(&keys);
    // A full day of time keeps the time limit out of the way, so a wait that ends did so for
    // inactivity or a lost caller.
    testing::GiveTime(door.run, 24 * 3600);
  }
  void Type(const std::string& typed) { keys.Type(typed); }
  void TypeExtended(std::uint8_t scan) { keys.TypeExtended(scan); }

  kit::testing::TestDoor door;
  // One wait is one second of clock time, so the waiter's count of waits can be read as seconds.
  ClockAdvancingWaiter waiter{door.clock, 1000};
  testing::ScriptedKeys keys;
};

struct TimeoutCase {
  const char* name;
  dos::DateTime start;
  // The two limits lie two seconds apart, which leaves room for the one-second steps of the clock
  // on either side of the exact moment.
  int min_seconds;  // the door is still waiting this long after the call
  int max_seconds;  // and has ended by then
};

class WaitKeyInactivity : public ::testing::TestWithParam<TimeoutCase> {};

// The remembered minute starts at 0: a call in minute 7 counts its first pass as a change.
TEST_P(WaitKeyInactivity, EndsWithUserTimeoutAfterFiveMinuteChanges) {
  const TimeoutCase& c = GetParam();
  kit::testing::TestDoor door;
  door.clock.Set(c.start);
  ClockAdvancingWaiter waiter(door.clock, 1000);
  door.machine.AttachWaiter(&waiter);
  testing::GiveTime(door.run, 24 * 3600);

  std::uint64_t before = door.clock.elapsed_ms();
  // WaitKey does not return when the limit is reached: it ends the run, and the wrapper turns that
  // into an exit code, 0 for a user timeout.
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  std::uint64_t waited_ms = door.clock.elapsed_ms() - before;
  EXPECT_GE(waited_ms, c.min_seconds * 1000u);
  EXPECT_LE(waited_ms, c.max_seconds * 1000u);
  EXPECT_NE(ScreenText(door.machine).find("User timeout"), std::string::npos);
}

// Each idle wait lasts as long as the machine lets it, as a host that blocks until then.
struct SleepingWaiter : pc::IdleWaiter {
  explicit SleepingWaiter(dos::FakeClock& clock) : clock(clock) {}
  // Returning false reports that no input came, so the reader looks at the clock again and asks
  // for its next wait.
  bool WaitForInput(int max_ms) override {
    clock.Advance(static_cast<std::uint64_t>(max_ms));
    ++waits;
    return false;
  }
  dos::FakeClock& clock;
  int waits = 0;
};

// The door sleeps from one clock minute to the next and still ends on the minute.
TEST(WaitKeySleeping, WakesOncePerClockMinuteAndTimesOutOnTheMinute) {
  kit::testing::TestDoor door;
  door.clock.Set({2026, 12, 22, 12, 7, 20, 0});
  SleepingWaiter waiter(door.clock);
  door.machine.AttachWaiter(&waiter);
  testing::GiveTime(door.run, 24 * 3600);

  // From 12:07:20 to 12:12:00 is 280 seconds, the 4 min 40 s expected below.
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  // Minute 7 counts at once; 12:08 .. 12:12 are the next five changes.
  EXPECT_GE(door.clock.elapsed_ms(), (4 * 60 + 40) * 1000u);
  EXPECT_LE(door.clock.elapsed_ms(), (4 * 60 + 40) * 1000u + 50);
  // One wait for each minute boundary from 12:08 to 12:12; a reader that polled in short slices
  // would need far more.
  EXPECT_EQ(waiter.waits, 5);
  EXPECT_NE(ScreenText(door.machine).find("User timeout"), std::string::npos);
}

// The sixth counted change ends the wait. From 12:07:59 minute 7 counts at once and 12:12:00 is
// the sixth, 241 seconds later, within 240 to 242. From 12:00:59 minute 0 equals the remembered
// one, so counting starts at 12:01 and ends at 12:06:00, 301 seconds later.
INSTANTIATE_TEST_SUITE_P(
    CalledInMinute, WaitKeyInactivity,
    ::testing::Values(
        TimeoutCase{"Minute7Start", {2026, 12, 22, 12, 7, 0, 0}, 4 * 60 + 59, 5 * 60 + 1},
        TimeoutCase{"Minute7End", {2026, 12, 22, 12, 7, 59, 0}, 4 * 60, 4 * 60 + 2},
        TimeoutCase{"Minute0Start", {2026, 12, 22, 12, 0, 0, 0}, 5 * 60 + 59, 6 * 60 + 1},
        TimeoutCase{"Minute0End", {2026, 12, 22, 12, 0, 59, 0}, 5 * 60, 5 * 60 + 2}),
    [](const auto& info) { return info.param.name; });

// The key comes on the 240th wait, four minutes in. The second call must then last four minutes
// more, which it could not if the changes already counted were carried over.
TEST_F(LocalDoor, WaitKeyAKeyBeforeTheLimitRestartsTheCountAtTheNextCall) {
  waiter.on_wait = [&] {
    if (waiter.waits == 4 * 60) Type("a");
  };
  EXPECT_EQ(WaitKey(door.run), 'a');
  EXPECT_EQ(door.run.state().KeySource, 1);
  waiter.on_wait = nullptr;
  std::uint64_t before = door.clock.elapsed_ms();
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  EXPECT_GE(door.clock.elapsed_ms() - before, 4 * 60 * 1000u);
}

// A zero from the local keyboard is only half a key: whoever calls WaitKey must read the scan code
// next, or it would be taken for a character by the following read.
TEST_F(LocalDoor, WaitKeyGivesAnExtendedKeyAsZeroWithItsScanCodeStillWaiting) {
  TypeExtended(pc::scan::kF4);
  EXPECT_EQ(WaitKey(door.run), 0);
  EXPECT_EQ(door.run.state().KeySource, 1);
  EXPECT_EQ(door.machine.keyboard.ReadKey(), pc::scan::kF4);
}

TEST_F(LocalDoor, KeyWaitingTellsOfALocalKeyWithoutReadingIt) {
  EXPECT_FALSE(KeyWaiting(door.run));
  Type("x");
  EXPECT_TRUE(KeyWaiting(door.run));
  EXPECT_TRUE(KeyWaiting(door.run));
  EXPECT_EQ(WaitKey(door.run), 'x');
}

TEST_F(LocalDoor, GetKeyTurnsEscAndBelIntoZeroAndPassesOtherKeys) {
  // The literals are kept apart because a hex escape takes in every hex digit after it: "\x07a"
  // would be the single character 7Ah, not BEL and "a".
  Type(
      "\x1b"
      "\x07"
      "a"
      "\x7f"
      "\x01");
  EXPECT_EQ(GetKey(door.run), 0);
  EXPECT_EQ(GetKey(door.run), 0);
  EXPECT_EQ(GetKey(door.run), 'a');
  EXPECT_EQ(GetKey(door.run), 0x7f);
  EXPECT_EQ(GetKey(door.run), 0x01);
}

// Shift-Tab has scan code 15 and is returned; F4 (62) and Up (72) lie above 30 and become 0.
TEST_F(LocalDoor, GetKeyGivesExtendedKeysWithoutActionTheirScanCodeOnlyUpTo30) {
  TypeExtended(pc::scan::kShiftTab);
  TypeExtended(pc::scan::kF4);
  TypeExtended(pc::scan::kUp);
  Type("z");
  EXPECT_EQ(GetKey(door.run), pc::scan::kShiftTab);
  EXPECT_EQ(GetKey(door.run), 0);
  EXPECT_EQ(GetKey(door.run), 0);
  // Each extended key was read whole: no scan code is left behind as a key.
  EXPECT_EQ(GetKey(door.run), 'z');
}

TEST_F(LocalDoor, GetKeyRedrawsTheStatusBarAfterAnExtendedKey) {
  door.run.info.SetBool(DoorInfo::kStatusBarShown, true);
  door.run.info.SetStr(DoorInfo::kUserName, "Carol Caller");
  TypeExtended(pc::scan::kUp);
  Type("p");
  EXPECT_EQ(ScreenRow(door.machine, 1), "");
  GetKey(door.run);
  EXPECT_NE(ScreenRow(door.machine, 1).find("Carol Caller"), std::string::npos);
  // A plain key draws nothing there.
  door.machine.video.Put(1, 1, 'x', 7);
  // Row 1 now holds a lone x, so a status bar drawn for the plain key would show up as a changed
  // row.
  for (int col = 2; col <= 80; ++col) door.machine.video.Put(col, 1, ' ', 7);
  EXPECT_EQ(GetKey(door.run), 'p');
  EXPECT_EQ(ScreenRow(door.machine, 1), "x");
}

TEST_F(LocalDoor, GetKeyRestartsThePageCount) {
  door.run.state().LineCounter = 17;
  Type("q");
  GetKey(door.run);
  EXPECT_EQ(door.run.state().LineCounter, 1);
}

// The 38 x's fill the line and "yz" is dropped, not held back. The backspace removes the last x,
// leaving 37, and Q takes the free place.
TEST_F(LocalDoor, InputLineTakesUpToItsLimitAndDropsTheRestUntilABackspace) {
  std::string typed(38, 'x');
  Type(typed + "yz" + "\b" + "Q" + "\r");
  text::Str line = InputLine(door.run, 38);
  EXPECT_EQ(line.str(), std::string(37, 'x') + "Q");
  EXPECT_EQ(ScreenRow(door.machine, 1), std::string(37, 'x') + "Q");
  // The line end went out: the cursor is at the start of the next row.
  EXPECT_EQ(door.machine.console.WhereX(), 1);
  EXPECT_EQ(door.machine.console.WhereY(), 2);
}

// The two leading backspaces find nothing to erase; the later one removes "b", so "c" follows "a".
TEST_F(LocalDoor, InputLineIgnoresBackspaceAtTheStartAndEditsLater) {
  Type("\b\bab\bc\r");
  EXPECT_EQ(InputLine(door.run, 10).str(), "ac");
  EXPECT_EQ(ScreenRow(door.machine, 1), "ac");
}

TEST_F(LocalDoor, InputFieldEndsWithoutALineEnd) {
  Type("ns\r");
  EXPECT_EQ(InputField(door.run, 2).str(), "ns");
  EXPECT_EQ(door.machine.console.WhereX(), 3);
  EXPECT_EQ(door.machine.console.WhereY(), 1);
}

// With no room at all the letters are dropped, yet Enter still ends the line.
TEST_F(LocalDoor, InputLineOfZeroTakesNothing) {
  Type("abc\r");
  EXPECT_EQ(InputLine(door.run, 0).str(), "");
}

// The backspace shows where the text stopped: of 300 characters 255 are kept, and erasing one
// leaves 254. Had the surplus been counted, the erase would not have shortened the text.
TEST_F(LocalDoor, InputLineLimitAboveTheTextCapacityStopsAt255) {
  Type(std::string(300, 'k') + "\b\r");
  EXPECT_EQ(InputLine(door.run, 1000).str(), std::string(254, 'k'));
}

// The host's sign that the caller has gone is heeded even though this door reads only local keys;
// it is raised on the third wait, long before the inactivity limit.
TEST_F(LocalDoor, CallerGoneEndsAWaitOnALocalNodeAsLostCarrier) {
  waiter.on_wait = [&] {
    if (waiter.waits == 3) door.host.caller_gone = true;
  };
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
}

}  // namespace
}  // namespace kit
