/*
 * Checks the two-row status bar by drawing it on an emulated text screen and reading back
 * characters, attributes, cursor and window. A shared fixture fills in the records and colours and
 * places the text window below the bar; each test changes what it needs, draws, and compares rows
 * or single cells. Further tests cover the right-edge rules of the bar's writer, the cursor and
 * blink services, erasing, and a door that counts more rows than the adapter has.
 */
#include "kit/output/status_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/core/event_text.h"
#include "kit/testing/test_door.h"
#include "platform/testing/screen_text.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

// Follows from the fixture's colours: 1 * 16 + 15 = 31, 1Fh.
constexpr std::uint8_t kNormal = 0x1F;  // white on blue
// The background plus 8 sets the blink bit: (1 + 8) * 16 + 14 = 158, 9Eh.
constexpr std::uint8_t kAlert = 0x9E;   // yellow on blue, blinking

// Pads only and never cuts, unlike FitText in the bar, so a test that expects a cut has to shorten
// the text itself.
std::string Pad(std::string s, std::size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}

class StatusBar : public ::testing::Test {
 protected:
  // Starting state for each test: bar shown, 25 rows, and 3599 seconds left, which whole-number
  // division shows as 59 minutes. The window starts at row 3, as it does below a visible bar, so
  // window row 1 is screen row 3.
  StatusBar() {
    run.state().ScreenRows = 25;
    run.config.SetU8(BoardConfig::kBarForeground, 15);
    run.config.SetU8(BoardConfig::kBarBackground, 1);
    run.config.SetU8(BoardConfig::kBarAlertForeground, 14);
    run.info.SetBool(DoorInfo::kStatusBarShown, true);
    run.info.SetStr(DoorInfo::kUserName, "Ann Example");
    run.info.SetStr(DoorInfo::kUserLocation, "Springfield");
    run.info.SetI32(DoorInfo::kSecondsLeft, 3599);
    run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    door.host.free_memory_kb = 123456;
    console().ResetTextMode();
    console().Window(1, 3, 80, 25);
  }

  pc::Console& console() { return door.machine.console; }
  pc::TextVideo& video() { return door.machine.video; }
  // Rows count from 1 but the string from 0, so screen column 37 is index 36.
  std::string Row(int row) { return pc::testing::RowCells(video(), row); }
  std::vector<std::uint8_t> Attrs(int row) {
    std::vector<std::uint8_t> a;
    for (int col = 1; col <= 80; ++col) a.push_back(video().Attr(col, row));
    return a;
  }
  // The expected first row, built apart from the code under test: 6 + 30 for the name, 10 + 10 for
  // the right-aligned minutes, 16 + 5 + 3 for the flags, 80 in all. `minutes` must not exceed 10
  // characters, or the unsigned subtraction wraps.
  std::string Row1(const std::string& name, const std::string& minutes, const std::string& flags) {
    return " User:" + Pad(name, 30) + "     Time:" + std::string(10 - minutes.size(), ' ') +
           minutes + "        Flags: [" + flags + "-] ";
  }

  testing::TestDoor door;
  // Refers into `door`, so it has to be declared after it: members are initialised in the order of
  // declaration.
  DoorRun& run = door.run;
};

TEST_F(StatusBar, HiddenBarOnlyShowsTheCursor) {
  run.info.SetBool(DoorInfo::kStatusBarShown, false);
  // Starts with the cursor switched off, so that the shape 5 to 6 below can only come from the
  // draw.
  video().SetCursorShape(0x26, 7);
  console().GotoXY(4, 5);
  std::vector<std::uint8_t> before(video().memory().begin(), video().memory().end());
  DrawStatusBar(run);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), video().memory().begin()));
  EXPECT_EQ(video().cursor_start(), 5);
  EXPECT_EQ(video().cursor_end(), 6);
  EXPECT_EQ(console().WhereX(), 4);
  EXPECT_EQ(console().WhereY(), 5);
}

TEST_F(StatusBar, FirstRowColumnByColumn) {
  DrawStatusBar(run);
  EXPECT_EQ(Row(1), Row1("Ann Example", "59", "Ascqf"));
  EXPECT_EQ(Attrs(1), std::vector<std::uint8_t>(80, kNormal));
  EXPECT_EQ(Row(1).substr(36, 10), "     Time:");
}

// The name field is exactly 30 wide, and the seconds are divided by 60 towards zero: 59 gives 0,
// 7259 gives 120, -120 gives -2.
TEST_F(StatusBar, NameAndTimeAreCutPaddedAndAligned) {
  struct Case {
    std::string name;
    std::int32_t seconds;
    std::string shown_name, minutes;
  } cases[] = {
      {"A Name Far Longer Than Thirty Characters", 59, "A Name Far Longer Than Thirty ", "0"},
      {"Bo", 3600 * 2 + 59, "Bo", "120"},
      {"", -120, "", "-2"},
  };
  for (const Case& c : cases) {
    run.info.SetStr(DoorInfo::kUserName, c.name);
    run.info.SetI32(DoorInfo::kSecondsLeft, c.seconds);
    DrawStatusBar(run);
    EXPECT_EQ(Row(1), Row1(c.shown_name.substr(0, 30), c.minutes, "Ascqf")) << c.name;
  }
}

// Both ends of the 32-bit range fit the ten-column field: 2147483647 / 60 is 35791394, eight
// digits, and the negative end takes nine characters with its sign. The text after the field must
// therefore not shift.
TEST_F(StatusBar, ExtremeTimesStayInTheirColumns) {
  run.info.SetI32(DoorInfo::kSecondsLeft, 2147483647);
  DrawStatusBar(run);
  EXPECT_EQ(Row(1).substr(46, 10), "  35791394");
  run.info.SetI32(DoorInfo::kSecondsLeft, -2147483647 - 1);
  DrawStatusBar(run);
  EXPECT_EQ(Row(1).substr(46, 10), " -35791394");
  EXPECT_EQ(Row(1).substr(56, 15), "        Flags: ");
}

// A letter is a capital when its flag is on. The first needs exactly "ANS", so "ans" and "AN"
// leave it small, and either of two flags raises the F.
TEST_F(StatusBar, FlagLetters) {
  struct Case {
    const char* graphics;
    std::size_t flag;
    const char* shown;
  } cases[] = {
      {"ans", 0, "ascqf"},
      {"AN", 0, "ascqf"},
      {"ANS", DoorInfo::kFlagS, "ASCqf"},
      {"ANS", DoorInfo::kSysopAvailable, "AsCqf"},
      {"ANS", DoorInfo::kCaptureOn, "AscQf"},
      {"ANS", DoorInfo::kFlagF, "AscqF"},
      {"ANS", DoorInfo::kFlagF2, "AscqF"},
  };
  for (const Case& c : cases) {
    run.info.SetStr(DoorInfo::kGraphicsMode, c.graphics);
    // Writes all five flags for each case, so none stays on from the case before; a case with 0
    // turns them all off.
    for (std::size_t f : {DoorInfo::kFlagS, DoorInfo::kSysopAvailable, DoorInfo::kCaptureOn,
                          DoorInfo::kFlagF, DoorInfo::kFlagF2})
      run.info.SetBool(f, f == c.flag);
    // Two flags on in one case show that neighbouring letters are raised independently.
    if (c.flag == DoorInfo::kFlagS) run.info.SetBool(DoorInfo::kSysopAvailable, true);
    DrawStatusBar(run);
    // Index 71 is the opening bracket: 72 columns come up to and including it, and nine characters
    // from there end the row.
    EXPECT_EQ(Row(1).substr(71, 9), std::string("[") + c.shown + "-] ") << c.graphics << c.flag;
  }
}

// Each page fills the row to exactly 80 columns, so that a change of page leaves nothing of the
// previous one behind. The byte counts are shown as whole numbers, 1536.6 as 1537, and the
// password in capitals.
TEST_F(StatusBar, SecondRowByPage) {
  run.info.SetI32(DoorInfo::kUploads, 3);
  run.info.SetI32(DoorInfo::kDownloads, 12);
  run.info.SetF64(DoorInfo::kBytesUp, 1234567.0);
  run.info.SetF64(DoorInfo::kBytesDown, 1536.6);
  run.info.SetStr(DoorInfo::kAccessGroup, "B");
  run.info.SetU8(DoorInfo::kSecurity, 7);
  run.info.SetU8(DoorInfo::kPageLength, 24);
  run.info.SetBool(DoorInfo::kHidden, true);
  run.info.SetStr(DoorInfo::kPassword, "secret9");
  const std::string location = " Location:" + Pad("Springfield", 30);
  const std::string memory = "123456k   ";
  const std::string heap = " Heap memory: " + memory + std::string(16, ' ');
  struct Case {
    int page;
    std::string row;
  } cases[] = {
      {1, location + heap},
      {2, location + " UL:" + Pad("1234567(3)", 16) + " DL:" + Pad("1537(12)", 16)},
      {4, location + " ConfAxx: [B  ] Securitylevel: [  7]    "},
      {9, Pad(" Hidden: Yes Lines: 24", 80)},
      {10, " Password:" + Pad("SECRET9", 30) + heap},
      {16, " INCOMMING CALL!" + std::string(24, ' ') + heap},
  };
  for (const Case& c : cases) {
    run.state().StatusPage = static_cast<std::uint8_t>(c.page);
    DrawStatusBar(run);
    // Checks the table itself: an expected row of the wrong width stops the test before it is
    // compared with the screen.
    ASSERT_EQ(c.row.size(), 80u) << c.page;
    EXPECT_EQ(Row(2), c.row) << c.page;
  }
  const std::string other = location + std::string(23, ' ') + memory + std::string(7, ' ');
  // Page numbers without a layout of their own, among them 0, the gaps between the known pages and
  // 255, the largest the byte can hold; all fall to the default row.
  for (int page : {0, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 255}) {
    run.state().StatusPage = static_cast<std::uint8_t>(page);
    DrawStatusBar(run);
    EXPECT_EQ(Row(2), other) << page;
    // The memory figure starts after 40 columns of location and 23 spaces, at index 63.
    EXPECT_EQ(Row(2).substr(63, 7), "123456k") << page;
  }
  run.info.SetBool(DoorInfo::kHidden, false);
  run.state().StatusPage = 9;
  DrawStatusBar(run);
  EXPECT_EQ(Row(2).substr(0, 12), " Hidden: No ");
}

TEST_F(StatusBar, NextEventPageShowsTheEventText) {
  run.state().StatusPage = 3;
  DrawStatusBar(run);
  // Takes the text from the same function the bar calls, so the test checks only its place and its
  // cut to 28 columns, not the wording.
  std::string event = Pad(NextEventText(run).str(), 28).substr(0, 28);
  EXPECT_EQ(Row(2), " Location:" + Pad("Springfield", 30) + " Next event:" + event);
}

TEST_F(StatusBar, IncomingCallBlinksInTheAlertColour) {
  // Blink is off beforehand, so the last check proves that drawing turned it on.
  video().SetBlinkEnabled(false);
  run.state().StatusPage = 16;
  DrawStatusBar(run);
  std::vector<std::uint8_t> want(80, kNormal);
  // Only the 16 characters of the message are written again in the alert colour; the rest of the
  // row keeps the normal one.
  std::fill(want.begin(), want.begin() + 16, kAlert);
  EXPECT_EQ(Attrs(2), want);
  EXPECT_EQ(Row(2).substr(40, 14), " Heap memory: ");
  EXPECT_TRUE(video().blink_enabled());
}

TEST_F(StatusBar, PageRequestMakesTheNameBlinkUntilCleared) {
  run.info.SetBool(DoorInfo::kPageRequest, true);
  DrawStatusBar(run);
  std::vector<std::uint8_t> want(80, kNormal);
  // Columns 7 to 36, the whole 30-column field: the padding after a short name blinks as well.
  std::fill(want.begin() + 6, want.begin() + 36, kAlert);
  EXPECT_EQ(Attrs(1), want);
  EXPECT_EQ(Row(1), Row1("Ann Example", "59", "Ascqf"));
  run.info.SetBool(DoorInfo::kPageRequest, false);
  // The next draw writes the full row in the normal colour first, which is what removes the alert.
  DrawStatusBar(run);
  EXPECT_EQ(Attrs(1), std::vector<std::uint8_t>(80, kNormal));
}

TEST_F(StatusBar, AttributesAreTheLowBitsOfTheirSums) {
  run.config.SetU8(BoardConfig::kBarForeground, 14);
  run.config.SetU8(BoardConfig::kBarBackground, 12);  // 12*16 + 14 = 206
  run.config.SetU8(BoardConfig::kBarAlertForeground, 4);
  // The page request puts the alert attribute on the name from column 7, so one draw shows both
  // sums.
  run.info.SetBool(DoorInfo::kPageRequest, true);
  DrawStatusBar(run);
  EXPECT_EQ(video().Attr(1, 1), 0xCE);
  EXPECT_EQ(video().Attr(7, 1), 0x44);  // (12 + 8) * 16 + 4 = 324, low byte 44h
}

TEST_F(StatusBar, DrawingKeepsCursorColoursWindowAndText) {
  console().GotoXY(12, 7);
  console().SetTextAttr(0x2C);
  // Five characters from column 12 leave the cursor on 17, the position the draw has to bring
  // back.
  console().Write("below");
  video().SetCursorShape(0x26, 7);
  DrawStatusBar(run);
  EXPECT_EQ(console().WhereX(), 17);
  EXPECT_EQ(console().WhereY(), 7);
  EXPECT_EQ(console().text_attr(), 0x2C);
  EXPECT_EQ(console().window_top(), 3);
  EXPECT_EQ(console().window_bottom(), 25);
  // Window row 7 is screen row 9, since the window starts at row 3.
  EXPECT_EQ(Row(9).substr(11, 5), "below");
  EXPECT_EQ(video().Attr(12, 9), 0x2C);
  EXPECT_FALSE(video().cursor_hidden());
  EXPECT_EQ(video().cursor_start(), 5);
  EXPECT_EQ(video().cursor_end(), 6);
}

TEST_F(StatusBar, RedrawUsesTheConfiguredScreenRows) {
  // Adapter and door both count 50 rows here; the bar's window ends at the smaller of the two
  // numbers.
  video().SetRows(50);
  run.state().ScreenRows = 50;
  console().Window(1, 3, 80, 50);
  DrawStatusBar(run);
  EXPECT_EQ(console().window_bottom(), 50);
  EXPECT_EQ(Row(1).substr(0, 6), " User:");
}

TEST_F(StatusBar, WriteStopsAtColumn80AndLeavesColoursAlone) {
  console().Window(1, 1, 80, 25);
  console().SetTextAttr(0x07);
  // Four cells are left on the last row, 77 to 80. Ordinary console output running past the bottom
  // right corner would scroll "abcd" up to row 24.
  console().GotoXY(77, 25);
  StatusBarWrite(run, 0x4F, "abcdef");
  EXPECT_EQ(Row(25).substr(76), "abcd");
  EXPECT_EQ(video().Attr(80, 25), 0x4F);
  EXPECT_EQ(Row(24), std::string(80, ' '));  // no scroll
  EXPECT_EQ(console().text_attr(), 0x07);
  EXPECT_EQ(console().WhereX(), 80);
  EXPECT_EQ(console().WhereY(), 25);
}

// The bar's text against the screen's right edge, from windows of other shapes: the last
// cell the window shows takes every later character up to column 80.
TEST_F(StatusBar, WriteInOtherWindowsEndsAsCellByCell) {
  struct Case {
    int left, right, x;
    std::string text;
    int first_col;
    const char* cells;
    int where_x;
  } cases[] = {
      {41, 80, 35, "abcdefgh", 75, "abcdef", 40},  // right half: cut at column 80
      {41, 80, 1, "abc", 41, "abc ", 4},           // room to spare: cursor after the text
      {1, 40, 38, "abcdef", 38, "abf", 40},        // narrow: the window's last cell
      {1, 40, 38, std::string(50, 'x'), 38, "xxx", 40},
  };
  for (const Case& k : cases) {
    // Opens the window to the full screen before clearing, so nothing from the previous case is
    // left outside the next, narrower window.
    console().Window(1, 1, 80, 25);
    console().ClrScr();
    console().Window(k.left, 1, k.right, 25);
    console().GotoXY(k.x, 1);
    StatusBarWrite(run, 0x4F, text::Str(k.text));
    const std::string cells = k.cells;
    EXPECT_EQ(Row(1).substr(k.first_col - 1, cells.size()), cells) << k.text;
    EXPECT_EQ(Row(1).substr(0, k.first_col - 1), std::string(k.first_col - 1, ' ')) << k.text;
    EXPECT_EQ(console().WhereX(), k.where_x) << k.text;
    EXPECT_EQ(console().WhereY(), 1) << k.text;
  }
}

TEST_F(StatusBar, CursorAndBlinkServices) {
  HideCursor(run);
  EXPECT_TRUE(video().cursor_hidden());
  EXPECT_EQ(video().cursor_start(), 0x26);
  EXPECT_EQ(video().cursor_end(), 7);
  ShowCursor(run);
  EXPECT_EQ(video().cursor_start(), 5);
  EXPECT_EQ(video().cursor_end(), 6);
  SetBlinkMode(run, false);
  EXPECT_FALSE(video().blink_enabled());
  SetBlinkMode(run, true);
  EXPECT_TRUE(video().blink_enabled());
}

TEST_F(StatusBar, EraseBlanksBothRowsInBlack) {
  DrawStatusBar(run);
  console().SetTextAttr(0x1A);
  EraseStatusBar(run);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(2), std::string(80, ' '));
  // The blanks are printed with colour code 00, so the cells turn black on black, while the
  // console's own colour 1Ah is put back.
  EXPECT_EQ(Attrs(1), std::vector<std::uint8_t>(80, 0x00));
  EXPECT_EQ(Attrs(2), std::vector<std::uint8_t>(80, 0x00));
  EXPECT_EQ(video().cursor_col(), 1);
  EXPECT_EQ(video().cursor_row(), 3);
  EXPECT_EQ(console().window_top(), 3);
  EXPECT_EQ(console().text_attr(), 0x1A);
}

TEST_F(StatusBar, EraseAfterHidingLeavesTheWholeScreenAsWindow) {
  DrawStatusBar(run);
  // With the bar marked hidden, erasing leaves the window open from row 1 instead of moving it
  // below the bar. The cursor's window row 3 is then also screen row 3.
  run.info.SetBool(DoorInfo::kStatusBarShown, false);
  EraseStatusBar(run);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(console().window_top(), 1);
  EXPECT_EQ(console().window_bottom(), 25);
  EXPECT_EQ(console().WhereX(), 1);
  EXPECT_EQ(console().WhereY(), 3);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Alt-M on a 25-row screen leaves the door counting 50 rows the adapter does not have.
TEST_F(StatusBar, BarStaysOnTopWhenTheDoorCountsMoreRowsThanTheScreenHas) {
  // The adapter keeps its 25 rows, so the bar's window has to end at min(50, 25) = 25.
  run.state().ScreenRows = 50;
  console().GotoXY(1, 1);
  console().Write("text");
  DrawStatusBar(run);
  EXPECT_EQ(Row(1).substr(0, 6), " User:");
  EXPECT_EQ(Row(3).substr(0, 4), "text");
  EXPECT_EQ(console().window_top(), 3);
  EXPECT_EQ(console().window_bottom(), 25);
  // Erasing uses the same limit; otherwise its two blank rows would fall on the door's text at row
  // 3.
  EraseStatusBar(run);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(3).substr(0, 4), "text");
}

}  // namespace
}  // namespace kit
