// The wall door on scripted calls: what the caller sees, what the file keeps.
#include "wall_door.h"

#include <doorkit/testing.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "wall_file.h"

namespace wall {
namespace {

using kit::testing::CallOutcome;
using kit::testing::DoorTest;

// Wall content in the file's own layout, name, tab, text and line end, for callers numbered from
// `from` to `to` inclusive.
std::string Lines(int from, int to) {
  std::string s;
  for (int k = from; k <= to; ++k)
    s += "Caller " + std::to_string(k) + "\tline " + std::to_string(k) + "\n";
  return s;
}

// The keys are queued before the door runs. The wall's file is named by its full path on the test
// board, so the result does not depend on the directory the test was started in.
CallOutcome Call(DoorTest& call, const std::string& typed) {
  call.CallerTypes(typed);
  const std::string file = call.BoardPath() + "/WALL.TXT";
  return call.Run([&](kit::DoorRun& run) { WallDoor(run, {.file = file}); });
}

TEST(WallDoor, ShowsTheLastTenLinesOldestFirstInTheirColours) {
  DoorTest call({.files = {{"WALL.TXT", Lines(1, 12)}}});
  const CallOutcome out = Call(call, "\r");
  const auto& screen = out.caller_screen;

  EXPECT_EQ(out.exit_code, 0);
  // The colon and blank keep this from matching Caller 10, 11 or 12. FindRow gives 0 when no row
  // matches.
  EXPECT_EQ(screen.FindRow("Caller 1: "), 0) << screen.Text();
  EXPECT_EQ(screen.FindRow("Caller 2: "), 0);
  int previous = 0;
  for (int k = 3; k <= 12; ++k) {
    const std::string row = "Caller " + std::to_string(k) + ": line " + std::to_string(k);
    const int at = screen.FindRow(row);
    // Starting from 0, this one check fails both for a missing row and for a row out of order.
    ASSERT_GT(at, previous) << row << "\n" << screen.Text();
    EXPECT_EQ(screen.Row(at), row);
    previous = at;
  }
  EXPECT_EQ(screen.ColourAt(1, previous), 0x0B);                      // the name
  // sizeof counts the closing null as well: the 11 characters of the prefix give 12, the column
  // where the text begins.
  EXPECT_EQ(screen.ColourAt(sizeof("Caller 12: "), previous), 0x07);  // the text
  // Enter alone leaves the wall as it was.
  EXPECT_EQ(ReadWall(call.BoardPath() + "/WALL.TXT").size(), 12u);
}

// A caller's @-codes, percent signs and the like are text: kept and shown as typed.
TEST(WallDoor, CallersLineIsKeptAndShownAsTyped) {
  // At 32 characters this stays below the default limit of 60, so the whole line can be compared.
  const std::string typed = "@X4Fhi @USERNAME@ and @CLS@ 100%";
  DoorTest first({.caller_name = "Ann Caller"});
  const CallOutcome added = Call(first, typed + "\r");
  EXPECT_NE(added.caller_screen.FindRow("Your line is on the wall."), 0)
      << added.caller_screen.Text();
  const std::vector<WallLine> kept = ReadWall(first.BoardPath() + "/WALL.TXT");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "Ann Caller");
  EXPECT_EQ(kept[0].text, typed);

  // The second board gets its file ready-made, so showing a line is tested apart from adding one.
  DoorTest next(
      {.caller_name = "Bo Brandt", .files = {{"WALL.TXT", "Ann Caller\t" + typed + "\n"}}});
  const CallOutcome shown = Call(next, "\r");
  const int row = shown.caller_screen.FindRow("Ann Caller: ");
  ASSERT_NE(row, 0) << shown.caller_screen.Text();
  EXPECT_EQ(shown.caller_screen.Row(row), "Ann Caller: " + typed);
  EXPECT_EQ(shown.caller_screen.ColourAt(sizeof("Ann Caller: "), row), 0x07);
  // This caller only presses Enter, so the name could appear only if the @USERNAME@ in the stored
  // line were acted on.
  EXPECT_EQ(shown.caller_screen.FindRow("Bo Brandt"), 0);
}

TEST(WallDoor, EmptyWallSaysSoAndNoTextWritesNothing) {
  // The first input gives an empty text, the second one of blanks only; the door must turn down
  // both.
  for (const char* typed : {"\r", "   \r"}) {
    DoorTest call;
    const CallOutcome out = Call(call, typed);
    EXPECT_NE(out.caller_screen.FindRow("Nobody has written here yet."), 0)
        << out.caller_screen.Text();
    EXPECT_EQ(out.caller_screen.FindRow("Your line is on the wall."), 0);
    // Reading a missing wall does not create it, so the file would exist only if a line had been
    // added.
    EXPECT_FALSE(std::filesystem::exists(call.BoardPath() + "/WALL.TXT"));
  }
}

// Started by a drop file alone, the wall is WALL.TXT in the directory the board starts the
// door in, beside the files the kit writes there.
TEST(WallDoor, FromADropFileTheWallIsInTheDoorsDirectory) {
  DoorTest call({.start = kit::testing::TestBoard::Start::kDropFile,
                 .caller_name = "Dee Drop",
                 .files = {{"WALL.TXT", "Ann Caller\tfirst\n"}}});
  call.CallerTypes("second\r");
  // The default settings are used here on purpose: their relative file name is what ties the wall
  // to the directory the door is started in.
  const CallOutcome out = call.Run([](kit::DoorRun& run) { WallDoor(run); });
  EXPECT_EQ(out.exit_code, 0) << out.exit_report;
  EXPECT_NE(out.caller_screen.FindRow("Ann Caller: first"), 0) << out.caller_screen.Text();
  const std::vector<WallLine> kept = ReadWall(call.BoardPath() + "/WALL.TXT");
  // The line that was there stays first and the new one is added behind it, under the name given
  // for this caller.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].name, "Dee Drop");
  EXPECT_EQ(kept[1].text, "second");
}

}  // namespace
}  // namespace wall
