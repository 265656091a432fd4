/*
 * Checks ClearLocalScreen with the status bar shown and hidden, and the ANSI clear sequence with
 * it shown, by reading the text cells, colours and cursor afterwards.
 */
#include "kit/output/local_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/output/ansi_screen.h"
#include "kit/testing/test_door.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

class LocalScreen : public ::testing::Test {
 protected:
  // Fills the screen with x in a colour of its own, so a cell that was neither cleared nor redrawn
  // shows up. Bar colours 15 on 1 make the attribute 0x1F.
  LocalScreen() {
    run.state().ScreenRows = 25;
    run.config.SetU8(BoardConfig::kBarForeground, 15);
    run.config.SetU8(BoardConfig::kBarBackground, 1);
    run.info.SetStr(DoorInfo::kUserName, "Ann Example");
    run.info.SetU8(DoorInfo::kPageLength, 24);
    door.machine.console.ResetTextMode();
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) video().Put(col, row, 'x', 0x2E);
  }
  pc::Console& console() { return door.machine.console; }
  pc::TextVideo& video() { return door.machine.video; }
  std::string Row(int row) { return pc::testing::RowCells(video(), row); }

  testing::TestDoor door;
  DoorRun& run = door.run;
};

TEST_F(LocalScreen, WithTheBarShownTheWindowIsClearedAndTheBarRedrawn) {
  run.info.SetBool(DoorInfo::kStatusBarShown, true);
  console().Window(1, 3, 80, 25);
  console().GotoXY(20, 10);
  console().SetTextAttr(0x07);
  ClearLocalScreen(run);
  EXPECT_EQ(Row(1).substr(0, 17), " User:Ann Example");
  EXPECT_EQ(video().Attr(1, 1), 0x1F);
  EXPECT_EQ(Row(2).substr(0, 10), " Location:");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(video().Attr(80, 25), 0x07);
  EXPECT_EQ(video().cursor_col(), 1);
  EXPECT_EQ(video().cursor_row(), 3);
  EXPECT_EQ(console().window_top(), 3);
}

// The window starts at row 3, as it does under a bar. It has to be widened before the clear, or
// rows 1 and 2 would keep their x.
TEST_F(LocalScreen, WithTheBarHiddenTheWholeScreenIsCleared) {
  console().Window(1, 3, 80, 25);
  console().GotoXY(20, 10);
  ClearLocalScreen(run);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(console().window_top(), 1);
  EXPECT_EQ(video().cursor_col(), 1);
  EXPECT_EQ(video().cursor_row(), 1);
}

// The blue background set by 44 does not colour the cleared cells, but the clear does not end it
// either: the next character gets 0x17, background 1 and foreground 7.
TEST_F(LocalScreen, AnsiClearKeepsTheBar) {
  run.info.SetBool(DoorInfo::kStatusBarShown, true);
  console().Window(1, 3, 80, 25);
  AnsiReset(run);
  for (char ch : std::string("\x1b[44mhello\x1b[2J")) AnsiPutChar(run, ch);
  EXPECT_EQ(Row(1).substr(0, 17), " User:Ann Example");
  EXPECT_EQ(Row(3), std::string(80, ' '));
  EXPECT_EQ(video().Attr(1, 3), 0x07);  // cleared in black
  EXPECT_EQ(video().cursor_row(), 3);
  AnsiPutChar(run, 'A');
  EXPECT_EQ(video().Attr(1, 3), 0x17);
}

}  // namespace
}  // namespace kit
