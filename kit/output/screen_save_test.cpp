/*
 * Checks the saved screen and the row switch against an emulated colour adapter with 50 rows,
 * while the door starts out counting 25. The rows beyond the door's height show how far a copy
 * reached: a test fills the screen with row letters, saves, overwrites it with '#', restores and
 * looks for the row where the letters stop. The switch tests also follow the window, the cursor
 * and the flags.
 */
#include "kit/output/screen_save.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/testing/test_door.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

class ScreenSave : public ::testing::Test {
 protected:
  ScreenSave() {
    video().Reset(50, false);
    run.state().ScreenRows = 25;
    run.config.SetBool(BoardConfig::kLines25, true);
    run.config.SetU8(BoardConfig::kBarForeground, 15);
    run.config.SetU8(BoardConfig::kBarBackground, 1);
    run.info.SetStr(DoorInfo::kUserName, "Ann Example");
    console().Window(1, 1, 80, 25);
  }
  pc::Console& console() { return door.machine.console; }
  pc::TextVideo& video() { return door.machine.video; }
  // Every cell of a screen row holds a letter for that row.
  void FillRows(int first, int last, char base = 'A') {
    // The letters repeat after 26 rows, so row 27 is 'A' again; the attribute holds the row number
    // itself and tells such rows apart.
    for (int row = first; row <= last; ++row)
      for (int col = 1; col <= 80; ++col)
        video().Put(col, row, static_cast<std::uint8_t>(base + (row - 1) % 26),
                    static_cast<std::uint8_t>(row));
  }
  // '#' is no row letter, so a cell that still shows it after a restore was not written.
  void Scribble() {
    for (int row = 1; row <= 50; ++row)
      for (int col = 1; col <= 80; ++col) video().Put(col, row, '#', 0x4F);
  }
  // Column 40 stands for the whole row.
  char RowLetter(int row) { return static_cast<char>(video().Char(40, row)); }
  std::string Row(int row) { return pc::testing::RowCells(video(), row); }

  // Must be declared before run, which is a reference into it.
  testing::TestDoor door;
  DoorRun& run = door.run;
};

TEST_F(ScreenSave, TheScreenModeFlagsGiveTheByteCount) {
  struct Case {
    std::size_t flag;
    std::size_t bytes;
  } cases[] = {
      {BoardConfig::kLines25, 4000}, {BoardConfig::kLines30, 4800}, {BoardConfig::kLines34, 5440},
      {BoardConfig::kLines43, 6880}, {BoardConfig::kLines50, 8000}, {BoardConfig::kLines60, 9600},
  };
  for (const Case& c : cases) {
    // Relies on the six flags having consecutive indexes; exactly one is on in each round.
    for (std::size_t f = BoardConfig::kLines25; f <= BoardConfig::kLines60; ++f)
      run.config.SetBool(f, f == c.flag);
    EXPECT_EQ(ScreenModeBytes(run), c.bytes) << c.flag;
  }
  // The last round left the 60-row flag on, so three flags are now set and 30 rows win: 30 * 160 =
  // 4800.
  run.config.SetBool(BoardConfig::kLines43, true);
  run.config.SetBool(BoardConfig::kLines30, true);
  EXPECT_EQ(ScreenModeBytes(run), 4800u);  // the first flag set counts
  for (std::size_t f = BoardConfig::kLines25; f <= BoardConfig::kLines60; ++f)
    run.config.SetBool(f, false);
  EXPECT_EQ(ScreenModeBytes(run), 4000u);  // none set: the door's own rows
  run.state().ScreenRows = 50;
  EXPECT_EQ(ScreenModeBytes(run), 8000u);
}

TEST_F(ScreenSave, SaveAndRestoreCopyTheModesBytesAndTheCursor) {
  FillRows(1, 50);
  // The window starts at row 3, so the saved cursor row 9 is relative to the window and not the
  // screen row, which is 11.
  console().Window(1, 3, 80, 25);
  console().GotoXY(17, 9);
  SaveScreen(run);
  ASSERT_TRUE(run.SavedScreen);
  EXPECT_EQ((*run.SavedScreen)[ScreenImage::kCursorColumn], 17);
  EXPECT_EQ((*run.SavedScreen)[ScreenImage::kCursorRow], 9);
  Scribble();
  console().GotoXY(1, 1);
  RestoreScreen(run);
  EXPECT_FALSE(run.SavedScreen);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowLetter(row), 'A' + (row - 1) % 26) << row;
  // The last byte of the 4000: row 25, column 80 has its attribute at offset (24 * 80 + 79) * 2 +
  // 1 = 3999.
  EXPECT_EQ(video().Attr(80, 25), 25);
  EXPECT_EQ(RowLetter(26), '#');
  EXPECT_EQ(console().WhereX(), 17);
  EXPECT_EQ(console().WhereY(), 9);
}

TEST_F(ScreenSave, FortyThreeRowModeCopies6880Bytes) {
  run.config.SetBool(BoardConfig::kLines25, false);
  run.config.SetBool(BoardConfig::kLines43, true);
  FillRows(1, 50);
  SaveScreen(run);
  Scribble();
  RestoreScreen(run);
  // 43 rows * 160 = 6880 bytes, so row 43 comes back as 'Q' and row 44 keeps the scribble.
  EXPECT_EQ(RowLetter(43), 'A' + 42 % 26);
  EXPECT_EQ(RowLetter(44), '#');
}

TEST_F(ScreenSave, RestoreCopiesNoMoreThanWasSaved) {
  FillRows(1, 50);
  SaveScreen(run);
  // The mode now asks for 8000 bytes but the block holds 4000 saved ones; the smaller count ends
  // the copy after row 25.
  run.config.SetBool(BoardConfig::kLines25, false);
  run.config.SetBool(BoardConfig::kLines50, true);
  Scribble();
  RestoreScreen(run);
  EXPECT_EQ(RowLetter(25), 'Y');
  EXPECT_EQ(RowLetter(26), '#');
}

TEST_F(ScreenSave, RestoredCursorOutsideTheWindowLeavesTheCursor) {
  console().GotoXY(5, 25);
  SaveScreen(run);
  // This window has 23 rows, so the saved row 25 lies outside it and the console ignores the move.
  console().Window(1, 3, 80, 25);
  console().GotoXY(2, 2);
  RestoreScreen(run);
  EXPECT_EQ(console().WhereX(), 2);
  EXPECT_EQ(console().WhereY(), 2);
}

TEST_F(ScreenSave, RestoreWithNothingSavedDoesNothing) {
  FillRows(1, 25);
  RestoreScreen(run);
  EXPECT_EQ(RowLetter(1), 'A');
}

TEST_F(ScreenSave, MonochromeAdapterIsReadAtItsOwnSegment) {
  video().Reset(25, true);
  run.config.SetBool(BoardConfig::kMonochrome, true);
  FillRows(1, 25);
  SaveScreen(run);
  Scribble();
  RestoreScreen(run);
  EXPECT_EQ(RowLetter(1), 'A');

  // The board naming the other adapter finds no text memory there.
  run.config.SetBool(BoardConfig::kMonochrome, false);
  EXPECT_TRUE(TextVideoMemory(run).empty());
  // With an empty span the save stores no cells and the restore copies none; otherwise the block's
  // zeros would wipe the letters.
  SaveScreen(run);
  RestoreScreen(run);
  EXPECT_EQ(RowLetter(1), 'A');
}

TEST_F(ScreenSave, SwitchTo50RowsKeepsTheTopAndTheBarAndMovesTheWindowEnd) {
  // With the bar shown, the switch draws it over the letters in rows 1 and 2 before saving, so the
  // letter checks start at row 3.
  run.info.SetBool(DoorInfo::kStatusBarShown, true);
  FillRows(1, 50);
  console().Window(1, 3, 80, 25);
  console().GotoXY(30, 20);
  ToggleScreenRows(run);
  EXPECT_EQ(run.state().ScreenRows, 50);
  EXPECT_FALSE(run.config.Lines25());
  EXPECT_TRUE(run.config.Lines50());
  EXPECT_EQ(Row(1).substr(0, 17), " User:Ann Example");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(RowLetter(row), 'A' + (row - 1) % 26) << row;
  // Rows below the old window were not part of the clear nor of the saved bytes.
  for (int row = 26; row <= 50; ++row) EXPECT_EQ(RowLetter(row), 'A' + (row - 1) % 26) << row;
  EXPECT_EQ(console().window_top(), 3);
  EXPECT_EQ(console().window_bottom(), 50);
  EXPECT_EQ(console().WhereX(), 30);
  EXPECT_EQ(console().WhereY(), 20);
  EXPECT_FALSE(video().cursor_hidden());
  EXPECT_EQ(video().cursor_start(), 5);
  EXPECT_FALSE(run.SavedScreen);
}

TEST_F(ScreenSave, SwitchTo25RowsRestoresTheFirst4000Bytes) {
  run.config.SetBool(BoardConfig::kLines25, false);
  run.config.SetBool(BoardConfig::kLines50, true);
  run.state().ScreenRows = 50;
  console().Window(1, 1, 80, 50);
  FillRows(1, 50);
  console().GotoXY(8, 10);
  // 8000 bytes are saved while the 50-row flag is on; after the flip the mode gives 4000, so rows
  // 26 to 50 stay blank.
  ToggleScreenRows(run);
  EXPECT_EQ(run.state().ScreenRows, 25);
  EXPECT_TRUE(run.config.Lines25());
  EXPECT_FALSE(run.config.Lines50());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowLetter(row), 'A' + (row - 1) % 26) << row;
  EXPECT_EQ(Row(26), std::string(80, ' '));  // cleared with the old window, not restored
  EXPECT_EQ(console().window_bottom(), 25);
  EXPECT_EQ(console().WhereX(), 8);
  EXPECT_EQ(console().WhereY(), 10);
}

TEST_F(ScreenSave, SwitchTo25RowsMovesACursorBelowTheNewWindowUp) {
  // Without the bar the new window has 25 rows: 26 becomes 1 and 25 stays. With it there are 23:
  // 40 becomes 15, but 24 - 25 = -1 is refused, and the cursor stays at 1,1 where setting the
  // window put it.
  struct Case {
    bool bar;
    int y;
    int want_y;
  } cases[] = {
      {false, 40, 15}, {false, 26, 1}, {false, 25, 25},
      {true, 40, 15},  {true, 23, 23}, {true, 24, -1},  // -1: the cursor stays put
  };
  for (const Case& c : cases) {
    // Each switch changes the flags, the row count and the window, so every case sets them up
    // again.
    run.info.SetBool(DoorInfo::kStatusBarShown, c.bar);
    run.config.SetBool(BoardConfig::kLines25, false);
    run.config.SetBool(BoardConfig::kLines50, true);
    run.state().ScreenRows = 50;
    console().Window(1, c.bar ? 3 : 1, 80, 50);
    console().GotoXY(6, c.y);
    ToggleScreenRows(run);
    EXPECT_EQ(console().WhereX(), c.want_y == -1 ? 1 : 6) << c.bar << " " << c.y;
    EXPECT_EQ(console().WhereY(), c.want_y == -1 ? 1 : c.want_y) << c.bar << " " << c.y;
  }
}

}  // namespace
}  // namespace kit
