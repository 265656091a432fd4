#include "platform/pc/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Clearing touches the window's cells and nothing beside it: the screen, then the rest of
// a row from the cursor (none when the cursor stands right of the window).
TEST_F(ConsoleScroll, ClearsOnlyTheWindowsCells) {
  console.Window(10, 5, 20, 8);
  console.SetTextAttr(0x1E);
  console.ClrScr();
  EXPECT_EQ(Row(4), std::string(80, 'D'));
  EXPECT_EQ(Row(5), std::string(9, 'E') + std::string(11, ' ') + std::string(60, 'E'));
  EXPECT_EQ(Row(8), std::string(9, 'H') + std::string(11, ' ') + std::string(60, 'H'));
  EXPECT_EQ(Row(9), std::string(80, 'I'));
  EXPECT_EQ(video.Attr(10, 5), 0x1E);
  EXPECT_EQ(video.Attr(21, 5), 5);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);

  console.Window(1, 1, 80, 25);
  console.SetTextAttr(0x70);
  console.GotoXY(75, 12);
  console.ClrEol();
  EXPECT_EQ(Row(12), std::string(74, 'L') + std::string(6, ' '));
  EXPECT_EQ(video.Attr(80, 12), 0x70);
  EXPECT_EQ(video.Attr(74, 12), 12);
  console.Window(1, 1, 40, 25);
  video.SetCursor(60, 13);
  console.ClrEol();
  EXPECT_EQ(Row(13), std::string(80, 'M'));
}

// A text written whole lands exactly where its characters written one by one do: cells,
// colours, wrap at the window's edge, scrolling and the cursor, from anywhere in the
// window (or from a cursor left outside it).
TEST(ConsoleText, WrittenWholeAsCharacterByCharacter) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int col, row;  // the cursor, on the screen
    std::string text;
  } cases[] = {
      {"full width, wraps and scrolls", 1, 1, 80, 25, 70, 25, std::string(200, 'w') + "end"},
      {"narrow window", 10, 5, 20, 8, 15, 7, "abcdefghij\rkl\nmnopqrstuvwxyz0123456789"},
      {"controls among the run", 1, 3, 80, 25, 1, 3,
       std::string("a\bb\x07c\x01\x1b\xff") + std::string(79, 'x') + "\n\ryz"},
      {"cursor right of the window", 1, 1, 40, 25, 60, 2, "outside"},
  };
  for (const Case& c : cases) {
    TextVideo whole_video, char_video;
    BiosKeyboard keyboard;
    Console whole{whole_video, keyboard}, by_char{char_video, keyboard};
    for (Console* con : {&whole, &by_char}) {
      con->Window(c.x1, c.y1, c.x2, c.y2);
      con->SetTextAttr(0x1E);
      con->video().SetCursor(c.col, c.row);
    }
    for (int i = 0; i < 3; ++i) {
      whole.Write(c.text);
      for (char ch : c.text) by_char.Write(static_cast<std::uint8_t>(ch));
    }
    EXPECT_TRUE(std::equal(whole_video.memory().begin(), whole_video.memory().end(),
                           char_video.memory().begin()))
        << c.name;
    EXPECT_EQ(whole_video.cursor_col(), char_video.cursor_col()) << c.name;
    EXPECT_EQ(whole_video.cursor_row(), char_video.cursor_row()) << c.name;
  }
}

// The characters a table marks, taken off the front of a text as they are drawn: the
// cells and the cursor are those of the same characters written one by one, where the
// run ends short of the window's last column, exactly at it, and past it.
TEST(ConsoleText, DrawnWhileMarkedAsCharacterByCharacter) {
  std::array<bool, 256> letters{};
  for (int ch = 'a'; ch <= 'z'; ++ch) letters[static_cast<std::size_t>(ch)] = true;
  struct Case {
    const char* name;
    int x1, x2, col;
    std::string text;
    std::size_t taken;
  } cases[] = {
      {"short of the edge", 1, 80, 10, "abc.d", 3},
      {"up to the last column but one", 1, 80, 75, "abcde.", 5},
      {"onto the last column", 1, 80, 75, "abcdef.", 6},
      {"past the edge", 1, 80, 75, std::string(90, 'q') + ".", 90},
      {"the whole text", 10, 30, 25, "abcdefgh", 8},
      {"from the last column", 10, 30, 30, "ab.", 2},
      {"none", 1, 80, 5, ".abc", 0},
  };
  for (const Case& c : cases) {
    TextVideo video, char_video;
    BiosKeyboard keyboard;
    Console console{video, keyboard}, by_char{char_video, keyboard};
    for (Console* con : {&console, &by_char}) {
      con->Window(c.x1, 1, c.x2, 25);
      con->SetTextAttr(0x1E);
      con->video().SetCursor(c.col, 25);
    }
    EXPECT_EQ(console.WriteDrawnWhile(c.text, letters), c.taken) << c.name;
    for (std::size_t i = 0; i < c.taken; ++i) by_char.Write(static_cast<std::uint8_t>(c.text[i]));
    EXPECT_TRUE(
        std::equal(video.memory().begin(), video.memory().end(), char_video.memory().begin()))
        << c.name;
    EXPECT_EQ(video.cursor_col(), char_video.cursor_col()) << c.name;
    EXPECT_EQ(video.cursor_row(), char_video.cursor_row()) << c.name;
  }
}

}  // namespace
}  // namespace pc
