/*
 * Feeds byte streams to the ANSI emulator on a test door and checks the cells, attributes, cursor
 * and emulator state they leave. The tests on the shared fixture go byte by byte through
 * AnsiPutChar against fixed expectations, which pins the behaviour of that path. A second group
 * then draws the same bytes on two doors, by AnsiPutText on one and by AnsiPutChar on the other,
 * and requires equal results, so the faster whole-text path is held to the pinned one. The last
 * tests look at rendition fields, the reset and parameter reading directly.
 */
#include "kit/output/ansi_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kit/testing/test_door.h"
#include "platform/testing/screen_text.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using text::kEsc;

// A door on a 25-row screen with the bar hidden and a caller of 24 lines, unless a test
// says otherwise.
class AnsiScreen : public ::testing::Test {
 protected:
  // The two heights differ on purpose in their effect: the 25-row window bounds relative moves,
  // while the caller's 24 lines bound positioning and the downward erase. ESC[99B therefore
  // reaches row 25, but ESC[25;1H is ignored.
  AnsiScreen() {
    run.state().ScreenRows = 25;
    run.info.SetU8(DoorInfo::kPageLength, 24);
    console().ResetTextMode();
    AnsiReset(run);
  }

  // State carries over from one call to the next, so a sequence may be cut between two calls and
  // colours set in one call hold in the next.
  void Feed(std::string_view bytes) {
    for (char ch : bytes) AnsiPutChar(run, static_cast<std::uint8_t>(ch));
  }
  pc::Console& console() { return door.machine.console; }
  pc::TextVideo& video() { return door.machine.video; }
  // The characters of a screen row, trailing spaces removed.
  std::string Row(int row) {
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased and the result is empty.
    std::string s = pc::testing::RowCells(video(), row);
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  std::uint8_t Attr(int col, int row) { return video().Attr(col, row); }
  void ExpectCursor(int x, int y) {
    EXPECT_EQ(console().WhereX(), x);
    EXPECT_EQ(console().WhereY(), y);
  }

  // Must stay declared before `run`: members are initialised in declaration order, and `run` binds
  // to a part of this object.
  testing::TestDoor door;
  DoorRun& run = door.run;
};

// Calls can be nested to put two escape characters in a row.
std::string Esc(std::string_view rest) {
  return std::string(1, kEsc) + std::string(rest);
}

TEST_F(AnsiScreen, PlainTextIsDrawnInLightGreyOnBlack) {
  Feed("Hi");
  EXPECT_EQ(Row(1), "Hi");
  EXPECT_EQ(Attr(1, 1), 0x07);
  ExpectCursor(3, 1);
}

// The input must leave its letter on row 1 with the cursor just behind it, because the test finds
// the cell from the cursor.
struct ColourCase {
  const char* name;
  std::string input;  // ends with the letter drawn
  std::uint8_t attr;  // of the drawn letter
};

// An attribute holds the foreground in its low four bits, the background in the next three and
// blink in bit 7. For 1;5;36 cyan becomes PC colour 3, bold adds 8 to give 0x0B, and blink adds
// 0x80, which gives 0x8B.
TEST_F(AnsiScreen, ColoursAndAttributes) {
  const ColourCase cases[] = {
      {"bold red is colour 12", Esc("[1;31mA"), 0x0C},
      {"reset by ESC[m", Esc("[1;5;33;44m") + Esc("[mA"), 0x07},
      {"reset by ESC[0m", Esc("[1;5;33;44m") + Esc("[0mA"), 0x07},
      {"blink shows as attribute bit 7", Esc("[5;32mA"), 0x82},
      {"bold and blink", Esc("[1;5;36mA"), 0x8B},
      {"background colour", Esc("[44;37mA"), 0x17},
      {"ANSI colour order mapped to the PC's", Esc("[33;41mA"), 0x46},
      {"empty leading field counts as 0 (reset)", Esc("[31m") + Esc("[;32mA"), 0x02},
      {"unknown values do nothing", Esc("[31;4;99;90mA"), 0x04},
      {"38 and 39 leave the colour", Esc("[32;38;39mA"), 0x02},
  };
  for (const ColourCase& c : cases) {
    // Attributes outlive a sequence, so without this the colours of one case would leak into the
    // next; the console reset brings the cursor back to row 1.
    AnsiReset(run);
    console().ResetTextMode();
    Feed(c.input);
    int col = console().WhereX() - 1;
    EXPECT_EQ(video().Char(col, 1), 'A') << c.name;
    EXPECT_EQ(Attr(col, 1), c.attr) << c.name;
  }
}

// Empty fields count only when a digit follows them. ESC[;m has no digit, so it applies nothing,
// unlike ESC[m, which resets; B keeps bright red, 4 + 8 = 0x0C.
TEST_F(AnsiScreen, EmptySemicolonSequenceChangesNothing) {
  Feed(Esc("[1;31mA") + Esc("[;m") + "B");
  EXPECT_EQ(Row(1), "AB");
  EXPECT_EQ(Attr(2, 1), 0x0C);
}

// Drawing X swaps the stored 7 on 0 to 0 on 7, which is 0x70. The second ESC[7m marks the
// attributes as changed again, so drawing Y swaps the already swapped pair back to 0x07.
TEST_F(AnsiScreen, ReverseExchangesTheStoredColoursEachTimeItIsApplied) {
  Feed(Esc("[7mX") + Esc("[7mY"));
  EXPECT_EQ(Row(1), "XY");
  EXPECT_EQ(Attr(1, 1), 0x70);
  EXPECT_EQ(Attr(2, 1), 0x07);
}

TEST_F(AnsiScreen, ColoursCarryOverFromOneTextToTheNext) {
  Feed(Esc("[1;32m") + "a");
  Feed("b");
  EXPECT_EQ(Attr(2, 1), 0x0A);
}

// Reading the count draws the six characters of ESC[100C from column 10, which leaves the cursor
// at 16, and gives -1, taken as 1. The move reads the cursor only after that, so it ends at 17;
// reading it earlier would give 11.
TEST_F(AnsiScreen, OverlongCountIsDrawnThenTheCommandRunsWithItsDefault) {
  console().GotoXY(10, 5);
  Feed(Esc("[100C"));
  EXPECT_EQ(Row(5), std::string(9, ' ') + "\x1b[100C");
  ExpectCursor(10 + 6 + 1, 5);
  EXPECT_TRUE(run.ansi.pendingSequence.empty());
}

// The row field 1 is taken off before the long field is met, so what is drawn is ESC[100H without
// the "1;". The missing column then counts as 1, and the command still runs with row 1.
TEST_F(AnsiScreen, OverlongColumnIsDrawnThenTheCursorGoesHome) {
  console().GotoXY(10, 5);
  Feed(Esc("[1;100H"));
  EXPECT_EQ(Row(5), std::string(9, ' ') + "\x1b[100H");
  ExpectCursor(1, 1);
}

TEST_F(AnsiScreen, UnknownCharactersEndTheSequenceAsText) {
  Feed(Esc("[?7h"));
  EXPECT_EQ(Row(1), "\x1b[?7h");
  AnsiReset(run);
  console().ResetTextMode();
  Feed(Esc("[2[x"));
  EXPECT_EQ(Row(1), "\x1b[2[x");
  AnsiReset(run);
  console().ResetTextMode();
  Feed(Esc("Mz"));  // ESC not followed by "["
  EXPECT_EQ(Row(1), "\x1bMz");
}

// If the second escape opened a sequence, [2J would clear the screen. Instead two letters, two
// escapes and three characters of text are drawn, seven cells in all, so the cursor is at 8.
TEST_F(AnsiScreen, SecondEscapeDrawsBothAndOpensNoSequence) {
  Feed("ab" + Esc(Esc("[2J")));
  EXPECT_EQ(Row(1), "ab\x1b\x1b[2J");
  ExpectCursor(8, 1);
}

// The second escape ends the open sequence without starting another, so the [0m behind it is text
// and not a reset.
TEST_F(AnsiScreen, EscapeInsideAnOpenSequenceIsDrawnToo) {
  Feed(Esc("[12") + Esc("[0m"));
  EXPECT_EQ(Row(1), "\x1b[12\x1b[0m");
}

// ESC, "[" and 48 semicolons make exactly 50 characters, which are still held back with nothing on
// the screen. The 51st brings them all out and empties the pending sequence, so the "m" that
// follows is ordinary text.
TEST_F(AnsiScreen, SequenceGrowingPastFiftyCharactersIsDrawnAndDropped) {
  Feed(Esc("[") + std::string(48, ';'));
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(run.ansi.pendingSequence.size(), 50u);
  Feed(";");
  EXPECT_EQ(Row(1), "\x1b[" + std::string(49, ';'));
  EXPECT_TRUE(run.ansi.pendingSequence.empty());
  Feed("m");
  EXPECT_EQ(Row(1), "\x1b[" + std::string(49, ';') + "m");
}

TEST_F(AnsiScreen, SequenceSplitAcrossFeedsResumes) {
  Feed(Esc("[1;3"));
  Feed("6mA");
  EXPECT_EQ(Row(1), "A");
  EXPECT_EQ(Attr(1, 1), 0x0B);
}

// Positions are column first, while H and f take the row first: ESC[12;40H is expected at x 40, y
// 12.
struct MoveCase {
  const char* name;
  int x, y;  // start
  std::string input;
  int want_x, want_y;
};

// The counts stay at two digits because three would be drawn as text. A zero count moves nothing,
// since only a missing one becomes 1, whereas a zero row or column of H is raised to 1. A tab goes
// to the next multiple of 8, 71 to 72 for example; from 72 that would be 80, the last column, so
// it starts a row instead.
TEST_F(AnsiScreen, CursorMovement) {
  const MoveCase cases[] = {
      {"A with 0 moves nothing", 5, 10, Esc("[0A"), 5, 10},
      {"A alone moves one up", 5, 10, Esc("[A"), 5, 9},
      {"A stops at row 1", 5, 10, Esc("[99A"), 5, 1},
      {"B stops at the window's last row", 5, 10, Esc("[99B"), 5, 25},
      {"B moves down", 5, 10, Esc("[3B"), 5, 13},
      {"C stops at column 80", 5, 10, Esc("[99C"), 80, 10},
      {"C alone moves one right", 5, 10, Esc("[C"), 6, 10},
      {"D stops at column 1", 5, 10, Esc("[99D"), 1, 10},
      {"D with 0 moves nothing", 5, 10, Esc("[0D"), 5, 10},
      {"H alone goes home", 5, 10, Esc("[H"), 1, 1},
      {"H row then column", 5, 10, Esc("[12;40H"), 40, 12},
      {"f like H", 5, 10, Esc("[7;3f"), 3, 7},
      {"H with zeros goes home", 5, 10, Esc("[0;0H"), 1, 1},
      {"H row only", 5, 10, Esc("[4H"), 1, 4},
      {"H empty row field", 5, 10, Esc("[;9H"), 9, 1},
      {"H column beyond 80 ignored", 5, 10, Esc("[5;90H"), 5, 10},
      {"H row beyond caller's length ignored", 5, 10, Esc("[25;1H"), 5, 10},
      {"H on the caller's last row", 5, 10, Esc("[24;80H"), 80, 24},
      {"vertical tab goes home", 5, 10, "\x0b", 1, 1},
      {"tab from column 1", 1, 3, "\t", 8, 3},
      {"tab from a stop to the next", 8, 3, "\t", 16, 3},
      {"tab from column 71", 71, 3, "\t", 72, 3},
      {"tab from column 72 starts a row", 72, 3, "\t", 1, 4},
      {"tab from column 80 starts a row", 80, 3, "\t", 1, 4},
      {"carriage return", 40, 3, "\r", 1, 3},
      {"line feed keeps the column", 40, 3, "\n", 40, 4},
  };
  for (const MoveCase& c : cases) {
    console().GotoXY(c.x, c.y);
    Feed(c.input);
    EXPECT_EQ(console().WhereX(), c.want_x) << c.name;
    EXPECT_EQ(console().WhereY(), c.want_y) << c.name;
    EXPECT_TRUE(run.ansi.pendingSequence.empty()) << c.name;
  }
}

// Two limits act in turn. Row 24 passes the emulator's check against the caller's 24 lines, and
// the console then ignores it as outside the 23-row window. Row 23 is the window's last row, which
// is screen row 25.
TEST_F(AnsiScreen, PositionBelowTheWindowLeavesTheCursor) {
  // The window has 23 rows under the status bar; the caller has 24.
  console().Window(1, 3, 80, 25);
  console().GotoXY(5, 5);
  Feed(Esc("[24;1H"));
  ExpectCursor(5, 5);
  Feed(Esc("[23;1H"));
  ExpectCursor(1, 23);
}

// A saved row of -1 stands for nothing saved. The first restore finds it so after the reset, and
// the last one because the restore before it put -1 back.
TEST_F(AnsiScreen, SaveServesOneRestore) {
  console().GotoXY(5, 6);
  Feed(Esc("[u"));
  ExpectCursor(5, 6);
  Feed(Esc("[s"));
  console().GotoXY(30, 20);
  Feed(Esc("[u"));
  ExpectCursor(5, 6);
  console().GotoXY(30, 20);
  Feed(Esc("[u"));
  ExpectCursor(30, 20);
}

// The attribute 0x1E differs from those the erase tests expect in blanked cells, so a cell that
// kept its old colours shows up too.
void FillScreen(pc::TextVideo& video) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) video.Put(col, row, 'x', 0x1E);
}

// The q sets the console's colours and ESC[D puts the cursor back on column 10. Rows 5 to 20 are
// blanked from column 1, so the cells left of the cursor go as well; the last row is the smaller
// of the page length, 20, and the window's 25 rows.
TEST_F(AnsiScreen, EraseDownBlanksWholeRowsToTheCallersLastLine) {
  FillScreen(video());
  run.info.SetU8(DoorInfo::kPageLength, 20);
  console().GotoXY(10, 5);
  Feed(Esc("[1;33;44mq") + Esc("[D"));  // the erase keeps the colour but is black behind
  Feed(Esc("[0J"));
  EXPECT_EQ(Row(4), std::string(80, 'x'));
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Attr(1, 5), 0x0E);
  EXPECT_EQ(Row(21), std::string(80, 'x'));
  ExpectCursor(10, 5);
}

// Cursor rows count from the window's top and Row() counts from the screen's. Window rows 1 to 4
// are therefore screen rows 3 to 6.
TEST_F(AnsiScreen, EraseUpBlanksFromTheWindowTopThroughTheCursorRow) {
  FillScreen(video());
  console().Window(1, 3, 80, 25);
  console().GotoXY(10, 4);
  Feed(Esc("[1J"));
  EXPECT_EQ(Row(2), std::string(80, 'x'));  // the bar's row is outside the window
  for (int row = 3; row <= 6; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Row(7), std::string(80, 'x'));
  ExpectCursor(10, 4);
}

// A missing parameter reads as -1, and so does a lone semicolon because no digit follows it.
// Neither is taken as 0, so these forms match no erase.
TEST_F(AnsiScreen, EraseWithoutOrWithAnUnknownParameterDoesNothing) {
  FillScreen(video());
  console().GotoXY(10, 5);
  Feed(Esc("[J") + Esc("[3J") + Esc("[;J"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, 'x')) << row;
  ExpectCursor(10, 5);
}

// The clear turns only the console's background black; the emulator's stored background stays red.
// AnsiOutChar sets the console's colours from the stored ones before it draws, so A comes out as
// 0x47.
TEST_F(AnsiScreen, ClearScreenWithoutTheBarClearsAllAndGoesHome) {
  FillScreen(video());
  console().GotoXY(10, 5);
  Feed(Esc("[41mq"));
  Feed(Esc("[2J"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Attr(1, 1), 0x07);
  ExpectCursor(1, 1);
  Feed("A");
  EXPECT_EQ(Attr(1, 1), 0x47);  // the next character brings the background back
}

TEST_F(AnsiScreen, FormFeedClearsLikeEraseDisplay) {
  FillScreen(video());
  console().GotoXY(10, 5);
  Feed("\x0c");
  EXPECT_EQ(Row(5), "");
  ExpectCursor(1, 1);
}

// The q lands in column 9, so the erase starts at column 10 for all three forms and the cells to
// the left survive. The blanked cells keep green but get a black background, hence 0x02.
TEST_F(AnsiScreen, EraseLineIgnoresItsParameter) {
  for (const char* seq : {"[K", "[1K", "[2K"}) {
    FillScreen(video());
    console().GotoXY(9, 5);
    Feed(Esc("[0;32;43mq"));
    Feed(Esc(seq));
    EXPECT_EQ(Row(5), std::string(8, 'x') + "q") << seq;
    EXPECT_EQ(Attr(10, 5), 0x02) << seq;
    EXPECT_EQ(Row(6), std::string(80, 'x')) << seq;
    ExpectCursor(10, 5);
  }
}

// A line feed sets the background to black before it is written, so the row scrolled in is 0x07
// although blue is still selected. The column is kept: six letters leave the cursor at 7.
TEST_F(AnsiScreen, LineFeedOnTheLastRowScrollsInABlackRow) {
  Feed(Esc("[44m") + "top");
  console().GotoXY(1, 25);
  Feed("bottom\n");
  EXPECT_EQ(Row(24), "bottom");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(Attr(1, 25), 0x07);
  ExpectCursor(7, 25);
}

// Here the scroll comes from drawing a character in the last cell, which does not blacken the
// background, so the new row is 0x17 and not 0x07 as after a line feed.
TEST_F(AnsiScreen, WrapOnTheLastRowScrollsInTheCurrentColours) {
  Feed(Esc("[44m"));
  console().GotoXY(80, 25);
  Feed("z");
  EXPECT_EQ(video().Char(80, 24), 'z');
  EXPECT_EQ(Attr(1, 25), 0x17);
  ExpectCursor(1, 25);
}

TEST_F(AnsiScreen, BackspaceBlanksTheCellToTheLeft) {
  Feed("abc\b");
  EXPECT_EQ(Row(1), "ab");
  ExpectCursor(3, 1);
}

// Going back over the row's start blanks column 80 of the row above. That write wraps, so the
// cursor has to be placed on the cell a second time. At 1,1 there is nowhere to go back to, and
// nothing happens.
TEST_F(AnsiScreen, BackspaceAtColumnOneBlanksTheEndOfTheRowAbove) {
  FillScreen(video());
  console().GotoXY(1, 5);
  Feed("\b");
  EXPECT_EQ(video().Char(80, 4), ' ');
  EXPECT_EQ(video().Char(79, 4), 'x');
  EXPECT_EQ(video().Char(1, 5), 'x');
  ExpectCursor(80, 4);
  console().GotoXY(1, 1);
  Feed("\b");
  EXPECT_EQ(video().Char(1, 1), 'x');
  ExpectCursor(1, 1);
}

// The tab writes its carriage return and line feed straight to the console, past the rule that
// blackens the background for those characters, so the new row keeps green: 0x27.
TEST_F(AnsiScreen, TabFromColumn72OnTheLastRowScrollsInTheCurrentColours) {
  Feed(Esc("[42m"));
  console().GotoXY(72, 25);
  Feed("\t");
  ExpectCursor(1, 25);
  EXPECT_EQ(Attr(1, 25), 0x27);
}

TEST_F(AnsiScreen, BellIsSilentAndDrawsNothing) {
  int rings = 0;
  console().SetBell([&] { ++rings; });
  // The literal is split because "\x07b" would be read as the single hexadecimal escape 0x7B.
  Feed(
      "a\x07"
      "b");
  EXPECT_EQ(rings, 0);
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(AnsiScreen, OtherControlBytesAreDrawnAsGlyphs) {
  Feed("\x01\x1a\x7f");
  EXPECT_EQ(Row(1), "\x01\x1a\x7f");
}

// Draws `texts` whole on one door and character by character on another, from the same
// start (the window from row `window_top`), and compares the screens, the cursors and the
// emulators' states.
void ExpectWholeDrawsAsByCharacter(const char* name, int window_top,
                                   const std::vector<std::string>& texts) {
  testing::TestDoor whole, by_char;
  for (testing::TestDoor* d : {&whole, &by_char}) {
    d->run.state().ScreenRows = 25;
    d->run.info.SetU8(DoorInfo::kPageLength, 24);
    d->machine.console.ResetTextMode();
    d->machine.console.Window(1, window_top, 80, 25);
    AnsiReset(d->run);
  }
  // The texts go in one after another on the same pair of doors, so a sequence cut at the end of
  // one text must be resumed by the next.
  for (const std::string& t : texts) {
    AnsiPutText(whole.run, t);
    for (char ch : t) AnsiPutChar(by_char.run, static_cast<std::uint8_t>(ch));
  }
  const pc::TextVideo& a = whole.machine.video;
  const pc::TextVideo& b = by_char.machine.video;
  EXPECT_TRUE(std::equal(a.memory().begin(), a.memory().end(), b.memory().begin())) << name;
  EXPECT_EQ(a.cursor_col(), b.cursor_col()) << name;
  EXPECT_EQ(a.cursor_row(), b.cursor_row()) << name;
  // The console's attribute can differ from the emulator's colours, for example after a carriage
  // return has blackened the background, so it is compared separately from the state below.
  EXPECT_EQ(whole.machine.console.text_attr(), by_char.machine.console.text_attr()) << name;
  const AnsiState& x = whole.run.ansi;
  const AnsiState& y = by_char.run.ansi;
  EXPECT_EQ(x.pendingSequence, y.pendingSequence) << name;
  EXPECT_EQ(std::tie(x.foreground, x.background, x.bold, x.blink, x.reverse, x.changed),
            std::tie(y.foreground, y.background, y.bold, y.blink, y.reverse, y.changed))
      << name;
  EXPECT_EQ(std::tie(x.saved_row, x.saved_column), std::tie(y.saved_row, y.saved_column)) << name;
}

// Text handed over whole draws what its characters one by one draw: runs of plain text
// between sequences, control characters, a sequence cut between two texts, wraps and
// scrolls, in the full screen and in the window below the bar.
TEST(AnsiText, DrawsAsCharacterByCharacter) {
  // The lengths are chosen to cross edges: 170 glyphs from column 1 fill two rows and ten cells of
  // a third, and 24 line feeds exceed the 23 rows of a window that starts at row 3. The last case
  // stops right after a carriage return, while the console's background is black and the stored
  // one blue.
  struct Case {
    const char* name;
    int window_top;
    std::vector<std::string> texts;
  } cases[] = {
      {"art",
       1,
       {Esc("[1;33;44mHello ") + Esc("[0mworld\r\n") + std::string(170, '\xdb'),
        Esc("[2;5H") + "at" + Esc("[s") + "\tx\by" + Esc("[u") + "z\x07\x0c after"}},
      {"sequence cut between texts", 1, {"ab" + Esc("[1;3"), "1mred" + Esc("[K") + "\x0b top"}},
      {"literal sequences",
       3,
       {Esc("x") + "y" + Esc("[123Dz") + Esc(Esc("[m")) + std::string(60, '-') + "\r\n",
        std::string(24, '\n') + std::string(100, 'q')}},
      {"line end on a background", 1, {Esc("[44m") + "blue\r"}},
  };
  for (const Case& c : cases) ExpectWholeDrawsAsByCharacter(c.name, c.window_top, c.texts);
}

// A whole sequence in a text is run in one step: what the screen, the cursor and the
// emulator's state show afterwards is what the same bytes one by one leave, at the
// sequence length limit, with a parameter drawn literally and with no command at the end.
TEST(AnsiText, WholeSequencesDrawAsCharacterByCharacter) {
  // With 47 semicolons the sequence holds 50 characters before its "m" and runs; with 48 it
  // reaches 51 and is drawn. The last text stops inside an open sequence, so the comparison covers
  // what is left pending.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"every command", Esc("[2J") + Esc("[10;20H") + "x" + Esc("[3A") + Esc("[2B") + Esc("[5C") +
                            Esc("[4D") + Esc("[s") + "moved" + Esc("[u") + Esc("[K") +
                            Esc("[1;5;7;31;42m") + "y" + Esc("[f") + Esc("[;m") + "z" + Esc("[0J") +
                            Esc("[1J") + Esc("[7m") + Esc("[m") + "w"},
      {"fifty characters, then fifty-one",
       Esc("[" + std::string(47, ';') + "1m") + "a" + Esc("[" + std::string(48, ';') + "1m") + "b"},
      {"a parameter of three digits", Esc("[1;123;4m") + "t" + Esc("[5;1234H") + "u"},
      {"no command at the end",
       Esc("[12x") + Esc("[[") + Esc("[1;2") + Esc("") + "v" + Esc("[3") + "é" + Esc("[")},
  };
  for (const Case& c : cases) ExpectWholeDrawsAsByCharacter(c.name, 1, {c.text});
}

// The colour command reads its parameters as they are taken off one by one: empty fields
// count as 0, a field of three digits draws the rest of the sequence, and the colour of
// what follows is that of the fields before it.
TEST(AnsiRendition, FieldsAsTheyAreTakenOffOneByOne) {
  // In ";;1;;5" the empty fields before the 5 reset the bold, leaving 7 with blink, 0x87; in "1;;"
  // nothing follows them, so bold stays. In "7;31;42" red on green is swapped to green on red,
  // 0x42. "034" counts as three digits despite its leading zero, so it is drawn, in the colours
  // that 5 and 07 have set.
  struct Case {
    const char* params;
    const char* row;    // what the sequence and an "x" after it leave on the first row
    std::uint8_t attr;  // of the "x"
  } cases[] = {
      {"1;123;4", "\x1b[123;4mx", 0x0F},
      {";;1;;5", "x", 0x87},
      {"0;1;34;45", "x", 0x59},
      {"7;31;42", "x", 0x42},
      {"123", "\x1b[123mx", 0x07},
      {";", "x", 0x07},
      {"1;;", "x", 0x0F},
      {"5;07;034", "\x1b[034mx", 0x70},
      {"38;39;48", "x", 0x07},
      {"", "x", 0x07},
      {"99;1", "x", 0x0F},
  };
  for (const Case& c : cases) {
    testing::TestDoor d;
    d.run.state().ScreenRows = 25;
    d.run.info.SetU8(DoorInfo::kPageLength, 24);
    d.machine.console.ResetTextMode();
    AnsiReset(d.run);
    AnsiPutText(d.run, Esc("[") + c.params + "mx");
    std::string row = pc::testing::RowCells(d.machine.video, 1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.row) << c.params;
    // The trimmed row ends with the x and columns count from 1, so the row's length is the column
    // of the x.
    EXPECT_EQ(d.machine.video.Attr(static_cast<int>(row.size()), 1), c.attr) << c.params;
  }
}

// The fields are first given values other than their start values, so one that the reset left
// alone would be noticed.
TEST(AnsiReset, RestoresTheStartValues) {
  testing::TestDoor door;
  AnsiState& a = door.run.ansi;
  a.pendingSequence = std::string_view("\x1b[3");
  a.foreground = 12;
  a.background = 3;
  a.changed = a.bold = a.blink = a.reverse = true;
  a.saved_row = a.saved_column = 4;
  AnsiReset(door.run);
  EXPECT_TRUE(a.pendingSequence.empty());
  EXPECT_EQ(a.foreground, 7);
  EXPECT_EQ(a.background, 0);
  EXPECT_FALSE(a.changed || a.bold || a.blink || a.reverse);
  EXPECT_EQ(a.saved_row, -1);
  EXPECT_EQ(a.saved_column, -1);
}

// Taking 12 also removes the semicolon behind it, so the next semicolon stands at the front as an
// empty field and gives 0. Once no digit is left the answer is -1 and the remaining semicolons
// stay in place, which keeps "no more parameters" apart from a field of 0.
TEST(AnsiNextParam, TakesFieldsOffTheFront) {
  testing::TestDoor door;
  auto& seq = door.run.ansi.pendingSequence;
  seq = std::string_view("\x1b[12;;5;");
  EXPECT_EQ(AnsiNextParam(door.run, 'm'), 12);
  EXPECT_EQ(seq, "\x1b[;5;");
  EXPECT_EQ(AnsiNextParam(door.run, 'm'), 0);
  EXPECT_EQ(AnsiNextParam(door.run, 'm'), 5);
  EXPECT_EQ(seq, "\x1b[");
  EXPECT_EQ(AnsiNextParam(door.run, 'm'), -1);
  seq = std::string_view("\x1b[;;;");
  EXPECT_EQ(AnsiNextParam(door.run, 'm'), -1);
  EXPECT_EQ(seq, "\x1b[;;;");
}

}  // namespace
}  // namespace kit
