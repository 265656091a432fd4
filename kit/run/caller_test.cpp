/*
 * Checks the caller functions against a TestDoor whose record, node and clock the tests set by
 * hand, with no door start. The time test moves the fake clock forward step by step, so its
 * expectations build on each other and must stay in this order.
 */
#include "kit/run/caller.h"

#include <gtest/gtest.h>

#include "kit/testing/test_door.h"

namespace kit {
namespace {

TEST(Caller, FieldsReadFromTheCallerRecord) {
  testing::TestDoor door;
  DoorInfo& info = door.run.info;
  info.SetStr(DoorInfo::kUserName, "Ann Caller");
  info.SetStr(DoorInfo::kUserLocation, "Port Ellis");
  // 200 does not fit a signed byte, so a level read as signed would show here.
  info.SetU8(DoorInfo::kSecurity, 200);
  info.SetU8(DoorInfo::kPageLength, 23);
  door.run.NodeNumber = 7;
  EXPECT_EQ(CallerName(door.run), "Ann Caller");
  EXPECT_EQ(CallerLocation(door.run), "Port Ellis");
  EXPECT_EQ(CallerSecurity(door.run), 200);
  EXPECT_EQ(CallerPageLength(door.run), 23);
  EXPECT_EQ(CallerNode(door.run), 7);
}

TEST(Caller, GraphicsModeAsTheKitReadsIt) {
  struct Case {
    const char* mode;
    Graphics graphics;
  } cases[] = {{"ANS", Graphics::kAnsi},
               {"ans", Graphics::kAnsi},
               {"ASC", Graphics::kAscii},
               {"", Graphics::kAscii},
               {"RIP", Graphics::kAscii}};
  testing::TestDoor door;
  for (const Case& c : cases) {
    door.run.info.SetStr(DoorInfo::kGraphicsMode, c.mode);
    EXPECT_EQ(CallerGraphics(door.run), c.graphics) << c.mode;
  }
}

// The kit counts the caller's time in clock-minute changes, as the status bar shows it.
TEST(Caller, TimeLeftCountsClockMinutesFromTheEntryTime) {
  testing::TestDoor door;
  // The entry time must equal the clock's start, or the first reading would already have minutes
  // taken off.
  door.run.info.SetStr(DoorInfo::kEnterTime, "12:00:00");  // the fake clock's start
  door.run.state().SecondsAllowed = 600;
  EXPECT_EQ(CallerSecondsLeft(door.run), 600);
  EXPECT_EQ(CallerMinutesLeft(door.run), 10);
  // 59 seconds stay within the minute 12:00, so nothing is taken off. Two more seconds cross into
  // 12:01 and take a whole minute: 600 - 60 = 540.
  door.clock.Advance(59'000);  // 12:00:59
  EXPECT_EQ(CallerSecondsLeft(door.run), 600);
  door.clock.Advance(2'000);  // 12:01:01
  EXPECT_EQ(CallerSecondsLeft(door.run), 540);
  EXPECT_EQ(CallerMinutesLeft(door.run), 9);
  // 12:11 is eleven minute changes after 12:00, so 600 - 11 * 60 = -60: the time runs on below
  // zero and does not stop there.
  door.clock.Advance(600'000);  // 12:11:01
  EXPECT_EQ(CallerSecondsLeft(door.run), -60);
  EXPECT_EQ(CallerMinutesLeft(door.run), -1);
}

}  // namespace
}  // namespace kit
