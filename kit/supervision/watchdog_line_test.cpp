// The watchdog with a modem line: carrier, the incoming-call alert, and what the caller
// receives when the watch ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/input/wait_testing.h"
#include "kit/supervision/events.h"
#include "kit/supervision/watchdog.h"
#include "kit/testing/serial_door.h"
#include "platform/dos/temp_dir_for_tests.h"

namespace kit {
namespace {

using testing::ExitCodeOf;
using testing::ScreenText;

constexpr std::uint8_t kCaps = pc::BiosKeyboard::kCapsLock;
constexpr std::uint8_t kNum = pc::BiosKeyboard::kNumLock;
constexpr std::uint8_t kScroll = pc::BiosKeyboard::kScrollLock;

// The clock stands at 12:00:30, so an event set for 12:00 is due on the first watch. Emptying the
// wire last leaves later calls of TakeWire with only the bytes the test caused.
struct LineWatch : ::testing::Test {
  LineWatch() {
    door.clock.Set({2026, 12, 22, 12, 0, 30, 0});
    testing::GiveTime(door.run, 3600);
    door.TakeWire();
  }
  kit::testing::SerialDoor door;
};

// One row of a truth table: the run may end only when the port has a speed, the door is not marked
// local and the carrier is down.
struct CarrierCase {
  std::int32_t speed;
  bool local_flag;
  bool carrier;
  bool ends;
};

class CarrierWatch : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierWatch, LostCarrierOnlyWhereCarrierIsWatched) {
  const CarrierCase& c = GetParam();
  kit::testing::SerialDoor door(kit::testing::kUartDriver, c.speed);
  testing::GiveTime(door.run, 3600);
  door.run.info.SetBool(DoorInfo::kLocalOnly, c.local_flag);
  door.line.SetCarrier(c.carrier);
  // ExitCodeOf gives no value when the watchdog returns normally, so the presence of a value tells
  // whether the run ended. Only then may the code below be dereferenced.
  std::optional<int> exit = ExitCodeOf([&] { Watchdog(door.run); });
  EXPECT_EQ(exit.has_value(), c.ends);
  if (c.ends) {
    EXPECT_EQ(*exit, 0);
    EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
  }
}

// The first row ends the run; each later row changes one field of it, which is enough to keep the
// run alive: carrier up, local flag set, or speed 0.
INSTANTIATE_TEST_SUITE_P(Nodes, CarrierWatch,
                         ::testing::Values(CarrierCase{38400, false, false, true},
                                           CarrierCase{38400, false, true, false},
                                           CarrierCase{38400, true, false, false},
                                           CarrierCase{0, false, false, false}));

TEST(PortOutsideTheComTable, EndsAtOnceThroughLostCarrier) {
  kit::testing::SerialDoor door(
      {.driver_kind = kit::testing::kUartDriver, .port = 9, .open = false});
  door.run.config.SetU8(BoardConfig::kUartIrq, 5);
  door.run.config.SetStr(BoardConfig::kUartBase, 5, "672");
  door.run.config.SetStr(BoardConfig::kUartVector, 3, "13");
  OpenComm(door.run);
  testing::GiveTime(door.run, 3600);
  EXPECT_EQ(ExitCodeOf([&] { Watchdog(door.run); }), 0);
  EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
}

// What the alert did on each pass, seen when its tone stops at the end of the pass. A key
// can be made to arrive while the tone of a chosen pass sounds.
struct PassLog : pc::SoundSink {
  explicit PassLog(kit::testing::SerialDoor& d) : door(d) {}
  void ToneOn(unsigned hz) override {
    tones.push_back(hz);
    // The tone just started is already counted, so passes are numbered from 1 and the default
    // key_at_pass of 0 matches none. The key arrives inside the pass, which lets a test see that
    // the pass is still finished.
    if (static_cast<int>(tones.size()) == key_at_pass) door.machine.keyboard.Push('k', 0);
  }
  // Border and lights are recorded only when a tone stops, so with the tone option off this log
  // stays empty even though the alert flashes.
  void ToneOff() override {
    passes.push_back({door.machine.video.border(), door.machine.keyboard.flags()});
  }
  kit::testing::SerialDoor& door;
  std::vector<std::pair<int, int>> passes;  // border, keyboard flags
  std::vector<unsigned> tones;
  int key_at_pass = 0;
};

struct AlertTest : LineWatch {
  AlertTest() {
    door.run.info.SetBool(DoorInfo::kLocalOnly, true);
    door.run.config.SetBool(BoardConfig::kWatchRing, true);
    door.run.config.SetBool(BoardConfig::kAlertFlash, true);
    door.run.config.SetBool(BoardConfig::kAlertTone, true);
    door.machine.speaker.AttachSink(&log);
    door.line.SetRing(true);
    // The sysop's own lights and a border colour, which the alert does not keep.
    door.machine.keyboard.SetFlags(kCaps | kNum | kScroll | 0x03);
    door.machine.video.SetBorder(5);
  }
  PassLog log{door};
};

TEST_F(AlertTest, TenFlashPassesEndWithBorderAndLightsOff) {
  Watchdog(door.run);
  const int other = 0x03;
  std::vector<std::pair<int, int>> expected;
  for (int i = 1; i <= 10; ++i) {
    // Pass 1 lights Caps and Scroll together; from pass 2 a single light moves through Scroll,
    // Num, Caps, so passes 4, 7 and 10 show Caps. The border is 0 on odd passes and 255 on even
    // ones. The bits in 0x03 belong to none of these lights and must survive the alert.
    int lights = i == 1 ? (kCaps | kScroll) : (i % 3 == 1 ? kCaps : i % 3 == 2 ? kScroll : kNum);
    expected.push_back({i % 2 == 0 ? 255 : 0, other | lights});
  }
  EXPECT_EQ(log.passes, expected);
  EXPECT_EQ(log.tones, std::vector<unsigned>(10, 100));
  EXPECT_FALSE(door.machine.speaker.on());
  EXPECT_EQ(door.machine.keyboard.flags(), other);
  EXPECT_EQ(door.machine.video.border(), 0);
  EXPECT_EQ(door.run.state().StatusPage, 16);
}

TEST_F(AlertTest, AKeyEndsTheBurstAfterTheCurrentPass) {
  log.key_at_pass = 3;
  EXPECT_FALSE(Watchdog(door.run));  // no key when the watchdog started
  EXPECT_EQ(log.passes.size(), 3u);
  EXPECT_EQ(log.tones.size(), 3u);
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03);
  EXPECT_EQ(door.machine.video.border(), 0);
  // The pushed key is still buffered, because the alert stops on it without reading it, so the
  // next watch reports it.
  EXPECT_TRUE(Watchdog(door.run));
}

// When each tone of the alert started and stopped, on the door's clock.
struct ToneTimes : pc::SoundSink {
  explicit ToneTimes(dos::Clock& c) : clock(c) {}
  void ToneOn(unsigned) override { on.push_back(clock.MonotonicMs()); }
  void ToneOff() override { off.push_back(clock.MonotonicMs()); }
  dos::Clock& clock;
  std::vector<double> on, off;
};

TEST_F(AlertTest, EachPassTakesRealTimeWithTheToneOn) {
  ToneTimes times{door.clock};
  door.machine.speaker.AttachSink(&times);
  const double start = door.clock.MonotonicMs();
  Watchdog(door.run);
  ASSERT_EQ(times.on.size(), 10u);
  ASSERT_EQ(times.off.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(times.off[i] - times.on[i], 50) << i;
    if (i > 0) {
      EXPECT_EQ(times.on[i], times.off[i - 1]) << i;  // no gap between passes
    }
  }
  EXPECT_EQ(door.clock.MonotonicMs() - start, 500);
}

TEST_F(AlertTest, TheAlertLastsAsLongAsTheRing) {
  ToneTimes times{door.clock};
  door.machine.speaker.AttachSink(&times);
  // A ring of three seconds while the key loop keeps running the watch.
  const double ring_end = door.clock.MonotonicMs() + 3000;
  // The hook works the ring out from the clock each time it runs, so the ring can end in the
  // middle of a Watchdog call.
  door.line.SetPumpHook([&] { door.line.SetRing(door.clock.MonotonicMs() < ring_end); });
  int watch_passes = 0;
  // The clock may stand still once the alert is over, so the limit of 1000 passes is what
  // guarantees that the loop ends.
  while (door.clock.MonotonicMs() < ring_end + 1000 && watch_passes < 1000) {
    Watchdog(door.run);
    ++watch_passes;
  }
  double sounding = 0;
  for (std::size_t i = 0; i < times.off.size(); ++i) sounding += times.off[i] - times.on[i];
  // Six bursts of 500 ms fill the ring exactly. A burst begun at 2999 ms would run to 3499, which
  // is why the upper bound lies one burst higher.
  EXPECT_GE(sounding, 3000);
  EXPECT_LT(sounding, 3000 + 500);  // a burst begun in the ring ends within its 500 ms
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03);
  EXPECT_EQ(door.machine.video.border(), 0);
}

TEST_F(AlertTest, WithoutFlashThePageStillShowsAndLightsGoOff) {
  door.run.config.SetBool(BoardConfig::kAlertFlash, false);
  Watchdog(door.run);
  EXPECT_TRUE(log.passes.empty());
  EXPECT_EQ(door.run.state().StatusPage, 16);
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03);
  EXPECT_EQ(door.machine.video.border(), 0);
}

TEST_F(AlertTest, WithoutToneTheFlashIsSilent) {
  door.run.config.SetBool(BoardConfig::kAlertTone, false);
  Watchdog(door.run);
  EXPECT_TRUE(log.tones.empty());
  EXPECT_EQ(door.machine.keyboard.flags(), 0x03);
  EXPECT_EQ(door.machine.video.border(), 0);
}

// Each of the three calls lacks one condition: the ring, the option, then the local-only flag. The
// log adds up over the calls, so one check at the end covers them all. A border still at 5 shows
// that the alert's final reset did not run either.
TEST_F(AlertTest, NoAlertWithoutRingOrOption) {
  door.line.SetRing(false);
  Watchdog(door.run);
  door.line.SetRing(true);
  door.run.config.SetBool(BoardConfig::kWatchRing, false);
  Watchdog(door.run);
  door.run.config.SetBool(BoardConfig::kWatchRing, true);
  door.run.info.SetBool(DoorInfo::kLocalOnly, false);
  Watchdog(door.run);
  EXPECT_TRUE(log.passes.empty());
  EXPECT_NE(door.run.state().StatusPage, 16);
  EXPECT_EQ(door.machine.video.border(), 5);
}

struct FilesOnLine : LineWatch {
  FilesOnLine() {
    // The text directories lie 61 bytes apart, a length byte and 60 characters, so 61 * 1 is the
    // entry of language 1. It has to match the language set below, just as ASC matches the
    // extension of the files the tests write.
    door.run.config.SetStr(BoardConfig::kTextDirBase + 61 * 1, 60, dir.path());
    door.run.config.SetStr(BoardConfig::kHangUpText, 143, "BYE");
    door.run.config.SetStr(BoardConfig::kOffHookCommand, 255, "ATH1");
    door.run.info.SetU8(DoorInfo::kLanguage, 1);
    door.run.info.SetStr(DoorInfo::kGraphicsMode, 3, "ASC");
  }
  dos::testing::TempDir dir;
};

TEST_F(FilesOnLine, ExpiredTimeSendsTheNotimeFileThenHangsUp) {
  dir.Write("NOTIME.ASC", "Your time is up.\r\n");
  door.run.state().SecondsAllowed = 0;
  EXPECT_EQ(ExitCodeOf([&] { CheckTimeLeft(door.run); }), 0);
  std::string wire = door.TakeWire();
  std::size_t notice = wire.find("Your time is up.");
  ASSERT_NE(notice, std::string::npos);
  // Searching from the position of the notice proves the order: a hang-up text sent only before
  // the file would not be found.
  EXPECT_NE(wire.find("BYE", notice), std::string::npos);
  EXPECT_NE(ScreenText(door.machine).find("Usertime expired"), std::string::npos);
}

TEST_F(FilesOnLine, ForcedLogoffSendsTheLogoffFileThenHangsUp) {
  dir.Write("LOGOFF.ASC", "Logoff event.\r\n");
  door.run.state().NextEvent = {"12:00", 0x29, ""};
  EXPECT_EQ(ExitCodeOf([&] { Watchdog(door.run); }), 0);
  std::string wire = door.TakeWire();
  std::size_t notice = wire.find("Logoff event.");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(wire.find("BYE", notice), std::string::npos);
  EXPECT_NE(ScreenText(door.machine).find("Forced logoff"), std::string::npos);
}

TEST_F(FilesOnLine, OffHookEventSendsTheModemCommand) {
  door.run.state().NextEvent = {"12:00", 0x80, ""};
  EventAction(door.run);
  EXPECT_EQ(door.TakeWire(), "ATH1\r");
  EXPECT_EQ(door.machine.video.border(), 0);
}

TEST_F(FilesOnLine, OnHookEventHangsUp) {
  door.run.state().NextEvent = {"12:00", 0x40, ""};
  // Setting up the line may already have dropped DTR, so only the increase counts.
  int drops = door.line.dtr_drops();
  EventAction(door.run);
  EXPECT_GT(door.line.dtr_drops(), drops);
}

TEST_F(FilesOnLine, WarningReachesTheCallerOnce) {
  // The slot is filled by hand as a length byte of 5 followed by the five letters. The 170 seconds
  // given below are already under the three-minute limit, so the first check warns.
  door.run.object->block4->slots[49][0] = 5;
  std::copy_n("Hurry", 5, door.run.object->block4->slots[49].begin() + 1);
  testing::GiveTime(door.run, 170);
  CheckTimeLeft(door.run);
  CheckTimeLeft(door.run);
  std::string wire = door.TakeWire();
  // Equal first and last positions mean at most one match, but both are npos when there is none,
  // so the next check is needed too.
  EXPECT_EQ(wire.find("Hurry"), wire.rfind("Hurry"));
  EXPECT_NE(wire.find("Hurry"), std::string::npos);
}

}  // namespace
}  // namespace kit
