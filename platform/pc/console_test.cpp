/*
 * Checks scrolling cell by cell, for a full-width window and for a narrow one, including what must
 * stay untouched outside the window.
 */
#include "platform/pc/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/screen_text.h"

namespace pc {
namespace {

// Row 1 is filled with A, row 2 with B and so on to Y in row 25, and each cell's attribute is its
// row number, so a moved cell shows where it came from.
class ConsoleScroll : public ::testing::Test {
 protected:
  ConsoleScroll() {
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        video.Put(col, row, static_cast<std::uint8_t>('A' + row - 1),
                  static_cast<std::uint8_t>(row));
  }
  std::string Row(int row) { return pc::testing::RowCells(video, row); }
  TextVideo video;
  BiosKeyboard keyboard;
  Console console{video, keyboard};
};

TEST_F(ConsoleScroll, LineFeedOnTheLastRowMovesTheWindowUpAndBlanksItsLastRow) {
  console.Window(1, 3, 80, 25);
  console.SetTextAttr(0x1E);
  console.GotoXY(5, 23);
  console.Write(10);
  EXPECT_EQ(Row(1), std::string(80, 'A'));  // above the window
  EXPECT_EQ(Row(2), std::string(80, 'B'));
  EXPECT_EQ(Row(3), std::string(80, 'D'));
  // Attribute 4 shows that row 4's attributes moved up along with its letters.
  EXPECT_EQ(video.Attr(1, 3), 4);
  EXPECT_EQ(Row(24), std::string(80, 'Y'));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(video.Attr(80, 25), 0x1E);
  EXPECT_EQ(console.WhereX(), 5);
  EXPECT_EQ(console.WhereY(), 23);
}

TEST_F(ConsoleScroll, NarrowWindowScrollsOnlyItsColumns) {
  console.Window(10, 5, 20, 8);
  console.SetTextAttr(0x70);
  // Relative to the window: column 10 + 11 - 1 = 20 and row 5 + 4 - 1 = 8, its bottom right cell.
  console.GotoXY(11, 4);
  console.Write('z');                       // in the window's last column: wraps and scrolls
  EXPECT_EQ(Row(4), std::string(80, 'D'));  // above the window
  EXPECT_EQ(Row(5), std::string(9, 'E') + std::string(11, 'F') + std::string(60, 'E'));
  // The z was drawn in row 8 and then carried up by the scroll.
  EXPECT_EQ(Row(7).substr(9, 11), std::string(10, 'H') + "z");
  EXPECT_EQ(Row(8), std::string(9, 'H') + std::string(11, ' ') + std::string(60, 'H'));
  EXPECT_EQ(video.Attr(10, 8), 0x70);
  EXPECT_EQ(video.Attr(21, 8), 8);
  EXPECT_EQ(Row(9), std::string(80, 'I'));
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 4);
}

}  // namespace
}  // namespace pc
