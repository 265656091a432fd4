#include "kit/supervision/watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/event_text.h"
#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

using testing::ExitCodeOf;
using testing::ScreenText;

// Tone starts, in order, with their frequency.
struct ToneLog : pc::SoundSink {
  void ToneOn(unsigned hz) override { tones.push_back(hz); }
  void ToneOff() override {}
  std::vector<unsigned> tones;
};

void SetStr(StringBlock<50>& block, int slot, const std::string& s) {
  block.slots[slot][0] = static_cast<std::uint8_t>(s.size());
  std::copy(s.begin(), s.end(), block.slots[slot].begin() + 1);
}

std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

struct WatchdogTest : ::testing::Test {
  WatchdogTest() {
    door.clock.Set({2026, 12, 22, 12, 0, 30, 0});
    door.machine.speaker.AttachSink(&tones);
    testing::GiveTime(door.run, 3600);
  }
  DoorState& state() { return door.run.state(); }
  // A beep event at `time` with `count` beeps: each run shows as that many tones.
  void BeepAt(const char* time, const char* count) {
    state().NextEvent = {time, kEventBeep, count};
  }

  kit::testing::TestDoor door;
  ToneLog tones;
};

TEST_F(WatchdogTest, ReportsAWaitingLocalKeyWithoutReadingIt) {
  EXPECT_FALSE(Watchdog(door.run));
  door.machine.keyboard.Push('k', 0);
  EXPECT_TRUE(Watchdog(door.run));
  EXPECT_EQ(door.machine.keyboard.buffered(), 1u);
}

TEST_F(WatchdogTest, LocalNodeNeverLosesCarrier) {
  // Port speed 0: carrier is not watched, whatever the driver would say.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ExitCodeOf([&] { Watchdog(door.run); }), std::nullopt);
}

TEST_F(WatchdogTest, FirstPassOfTheRunTicksAndRunsAnEventOfThisMinute) {
  BeepAt("12:00", "2");
  Watchdog(door.run);
  EXPECT_EQ(tones.tones, (std::vector<unsigned>{1000, 1000}));
  EXPECT_EQ(state().LastEvent.time, "12:00");
  EXPECT_EQ(state().LastTickMinute, 0);
}

TEST_F(WatchdogTest, EventRunsOnItsMinuteWhenTheDoorSleepsUntilIt) {
  struct Sleeper : pc::IdleWaiter {
    bool WaitForInput(int max_ms) override {
      waits.push_back(max_ms);
      clock->Advance(static_cast<std::uint64_t>(max_ms));
      return false;
    }
    dos::FakeClock* clock;
    std::vector<int> waits;
  } sleeper;
  sleeper.clock = &door.clock;
  door.machine.AttachWaiter(&sleeper);
  door.clock.Set({2026, 12, 22, 12, 0, 30, 25});
  BeepAt("12:02", "1");
  while (tones.tones.empty()) {
    Watchdog(door.run);
    door.machine.IdlePoll();
  }
  // 12:00:30.25 to the next minute, then a whole minute, each ending just past it.
  EXPECT_EQ(sleeper.waits, (std::vector<int>{29755, 60000}));
  EXPECT_EQ(state().LastEvent.time, "12:02");
}

TEST_F(WatchdogTest, EventCheckRunsOncePerClockMinute) {
  BeepAt("12:01", "1");
  Watchdog(door.run);  // the tick of minute 0: not due
  door.clock.Advance(40 * 1000);
  Watchdog(door.run);  // 12:01:10, the first pass of minute 1: due
  EXPECT_EQ(tones.tones.size(), 1u);

  // Made due again within the same minute: no second check until the minute changes.
  BeepAt("12:01", "1");
  state().LastEvent.time = std::string_view("xx:xx");
  Watchdog(door.run);
  EXPECT_EQ(tones.tones.size(), 1u);
}

TEST_F(WatchdogTest, EventEqualToTheLastEventDoesNotRunAgain) {
  BeepAt("12:00", "1");
  state().LastEvent = state().NextEvent;
  Watchdog(door.run);
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(WatchdogTest, WithoutAFollowingEventTheOneThatRanNeverRunsAgain) {
  BeepAt("12:00", "1");
  Watchdog(door.run);
  ASSERT_EQ(tones.tones.size(), 1u);
  // No EVENTS file: the next event stays the one that ran, also at 12:00 the next day.
  EXPECT_EQ(state().NextEvent.time, state().LastEvent.time);
  door.clock.Advance((24 * 60 - 1) * 60 * 1000ull);
  Watchdog(door.run);
  door.clock.Advance(60 * 1000);
  Watchdog(door.run);
  EXPECT_EQ(tones.tones.size(), 1u);
}

TEST_F(WatchdogTest, ForcedLogoffShowsTheLogoffFileAndEndsTheRun) {
  dos::testing::TempDir dir;
  dir.Write("LOGOFF.ASC", "Time for bed\r\n");
  door.run.config.SetStr(BoardConfig::kTextDir.At(1), dir.path());
  door.run.info.SetU8(DoorInfo::kLanguage, 1);
  door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
  state().NextEvent = {"12:00", 0x29, ""};
  EXPECT_EQ(ExitCodeOf([&] { Watchdog(door.run); }), 0);
  EXPECT_NE(ScreenText(door.machine).find("Forced logoff"), std::string::npos);
}

// The count made once a second follows whatever it was made from: a later second, another
// start time and another time allowed each count again, inside the same second too.
TEST_F(WatchdogTest, TimeLeftFollowsTheClockTheStartAndTheTimeAllowed) {
  EXPECT_EQ(UpdateSecondsLeft(door.run), 3600);
  door.clock.Advance(200);  // 12:00:30.20: the same second
  EXPECT_EQ(UpdateSecondsLeft(door.run), 3600);
  state().SecondsAllowed = 600;
  EXPECT_EQ(UpdateSecondsLeft(door.run), 600);
  EXPECT_EQ(door.run.info.SecondsLeft(), 600);
  door.run.info.SetStr(DoorInfo::kEnterTime, "11:58:30");
  EXPECT_EQ(UpdateSecondsLeft(door.run), 600 - 120);
  door.clock.Advance(30 * 1000);  // 12:01:00.20: a minute change
  EXPECT_EQ(UpdateSecondsLeft(door.run), 600 - 180);
  EXPECT_EQ(door.run.info.SecondsLeft(), 600 - 180);
}

TEST_F(WatchdogTest, ThreeMinuteWarningIsGivenOnce) {
  SetStr(*door.run.object->block4, 49, "Only three minutes left!");
  testing::GiveTime(door.run, 180);
  CheckTimeLeft(door.run);
  EXPECT_EQ(Count(ScreenText(door.machine), "Only three minutes left!"), 0u);

  door.clock.Advance(30 * 1000);  // 12:01:00: one minute change, 120 seconds left
  CheckTimeLeft(door.run);
  EXPECT_EQ(door.run.info.SecondsLeft(), 120);
  EXPECT_TRUE(state().TimeWarningGiven);
  CheckTimeLeft(door.run);
  // Time added by the sysop does not give the warning again once time runs low.
  state().SecondsAllowed += 300;
  CheckTimeLeft(door.run);
  state().SecondsAllowed -= 300;
  CheckTimeLeft(door.run);
  EXPECT_EQ(Count(ScreenText(door.machine), "Only three minutes left!"), 1u);
}

TEST_F(WatchdogTest, WarningThatBringsUpTheMorePromptIsStillGivenOnce) {
  SetStr(*door.run.object->block4, 49, "Only three minutes left!");
  testing::ScriptedKeys keys;
  keys.Type("\r\r\r");
  door.machine.keyboard.AttachSource(&keys);
  door.run.info.SetU8(DoorInfo::kPageLength, 2);
  state().PagingOn = true;
  testing::GiveTime(door.run, 100);
  // Each line of the warning pages; the prompt's key wait checks the time again.
  CheckTimeLeft(door.run);
  EXPECT_EQ(Count(ScreenText(door.machine), "Only three minutes left!"), 1u);
}

TEST_F(WatchdogTest, TimeLeftCountsClockMinuteChanges) {
  door.run.info.SetStr(DoorInfo::kEnterTime, "11:59:50");
  state().SecondsAllowed = 3600;
  CheckTimeLeft(door.run);  // 12:00:30: one minute change since 11:59:50
  EXPECT_EQ(door.run.info.SecondsLeft(), 3540);
}

TEST_F(WatchdogTest, LoweredAllowanceEndsTheRunWithTheNotimeFile) {
  dos::testing::TempDir dir;
  dir.Write("NOTIME.ASC", "Your time is up.\r\n");
  door.run.config.SetStr(BoardConfig::kTextDir.At(1), dir.path());
  door.run.info.SetU8(DoorInfo::kLanguage, 1);
  door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
  door.clock.Advance(5 * 60 * 1000);
  CheckTimeLeft(door.run);  // 55 minutes left
  // What PgDn does: 300 seconds less, then the check.
  state().SecondsAllowed -= 3600;
  EXPECT_EQ(ExitCodeOf([&] { CheckTimeLeft(door.run); }), 0);
  EXPECT_EQ(door.run.info.SecondsLeft(), -300);
  EXPECT_NE(ScreenText(door.machine).find("Usertime expired"), std::string::npos);
}

TEST_F(WatchdogTest, UnreadableStartTimeWithNegativeAllowanceStillEndsTheRun) {
  // The longest time used taken from a negative allowance must not wrap to time left.
  door.run.info.SetStr(DoorInfo::kEnterTime, "");
  state().SecondsAllowed = -300;
  EXPECT_EQ(ExitCodeOf([&] { CheckTimeLeft(door.run); }), 0);
  EXPECT_EQ(door.run.info.SecondsLeft(), INT32_MIN);
}

TEST(Lights, SetAndClearOnlyTheirOwnBit) {
  kit::testing::TestDoor door;
  door.machine.keyboard.SetFlags(0x03);
  SetCapsLight(door.run, true);
  SetScrollLight(door.run, true);
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03 | 0x40 | 0x10);
  SetNumLight(door.run, true);
  SetCapsLight(door.run, false);
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03 | 0x20 | 0x10);
  SetBorderColor(door.run, 4);
  EXPECT_EQ(door.machine.video.border(), 4);
}

}  // namespace
}  // namespace kit
