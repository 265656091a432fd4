/*
 * Runs SplitChat on scripted keys and checks where text lands in the two halves, how they wrap and
 * scroll, and which cursor sequences reach the caller. Since the chat clears the screen as it
 * ends, the fixtures put a step into the key script that notes the screen, cursor and wire just
 * before the final ESC, and the tests compare those notes. SplitChatTest works on the local
 * screen, SplitChatWireTest adds a serial line. There SkipStart is queued ahead of the typing
 * under test, so that the frame and names don't mix with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/comm/comm.h"
#include "kit/sysop/chat.h"
#include "kit/testing/chat_test_support.h"
#include "kit/testing/serial_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/control_text.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using testing::ChatBoard;
using testing::PacedKeys;
using testing::ScreenRow;
using testing::ScreenRows;

using text::kEsc, text::kCr, text::kBs;

class SplitChatTest : public ::testing::Test {
 protected:
  // Types the keys, notes the screen, then ends the chat with ESC.
  void ChatAndLook(const std::string& typed) {
    // Look runs as a step of the script, after the typed keys and before ESC; after SplitChat
    // returns the screen is already blank. Keys queued by the test earlier come first, which is
    // why some tests pass an empty string here.
    keys.Type(typed).Then([&] { Look(); }).Key(kEsc);
    SplitChat(door.run);
  }
  void Look() {
    seen = ScreenRows(door.machine.video, 1, 25);
    cursor_col = door.machine.console.WhereX();
    cursor_row = door.machine.console.WhereY();
    // Column 2 of row 2 is the first typing position of the sysop's half.
    seen_attr_2_2 = door.machine.video.Attr(2, 2);
  }
  // Rows `first` to `last` as they were seen.
  std::string Seen(int first, int last) const {
    // Walks the noted text by its line feeds, with `at` on the first character of the current row.
    // Rows before `first` are stepped over, and the returned rows keep their line feeds.
    std::string s;
    std::size_t at = 0;
    for (int row = 1; row <= last; ++row) {
      std::size_t end = seen.find('\n', at);
      if (row >= first) s += seen.substr(at, end - at + 1);
      at = end + 1;
    }
    return s;
  }

  // Must stay ahead of board and keys, which are built from it.
  testing::TestDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
  std::string seen;
  int cursor_col = 0, cursor_row = 0;
  std::uint8_t seen_attr_2_2 = 0;
};

// Row `row` of a screen noted with ScreenRows(1, 25).
std::string RowOf(const std::string& screen, int row) {
  // Skips row - 1 line feeds. Unlike Seen, the row comes back without its own line feed.
  std::size_t at = 0;
  for (int r = 1; r < row; ++r) at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

std::string Blank(int n) {
  // A blank screen row is noted as a lone line feed, so n of these stand for n empty rows.
  return std::string(n, '\n');
}

// The names start at column 60, hence 59 blanks before them, on row 11 below the sysop's half and
// row 22 below the caller's.
TEST_F(SplitChatTest, ShowsTheFrameAndBothNames) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  ChatAndLook("");
  EXPECT_EQ(Seen(1, 1), "--- split ---\n");
  EXPECT_EQ(Seen(11, 11), std::string(59, ' ') + "Sam Sysop\n");
  EXPECT_EQ(Seen(22, 22), std::string(59, ' ') + "Carol Caller\n");
}

// Ten letters, a blank and "Sy" make up the 13 characters.
TEST_F(SplitChatTest, NamesAreCutToThirteen) {
  door.run.config.SetStr(BoardConfig::kSysopName, "Maximilian Sysop-Longname");
  ChatAndLook("");
  EXPECT_EQ(Seen(11, 11), std::string(59, ' ') + "Maximilian Sy\n");
}

TEST_F(SplitChatTest, LogsNodeStatusAndClearsTheScreenAtTheEnd) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  door.run.info.SetBool(DoorInfo::kPageRequest, true);
  // Three seconds pass before ESC, which is the difference between the two log times.
  keys.Type("hello").Then([&] { door.clock.Advance(3'000); }).Key(kEsc);
  SplitChat(door.run);
  EXPECT_EQ(board.ReadFile("LOG/LOG1.TXT"),
            "12:00:00  Sysop started splitchat.\r\n12:00:03  Sysop ended splitchat.\r\n");
  std::string node = board.ReadFile("SYS/NODE.1");
  ASSERT_EQ(node.size(), NodeStatus::kSize);
  EXPECT_EQ(static_cast<std::uint8_t>(node[NodeStatus::kStatus]), 17);
  EXPECT_FALSE(door.run.info.PageRequest());
  EXPECT_TRUE(door.run.state().PagingOn);
  // Taken after the return, not by Look: the frame and "hello" must be gone.
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 25), Blank(25));
}

// The script has no ESC, so the chat comes back only if F1 ends it.
TEST_F(SplitChatTest, LocalF1EndsTheChat) {
  keys.Type("a").Extended(testing::kF1).Type("b");
  SplitChat(door.run);
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 25), Blank(25));
}

// Alt-] has the scan code 27: an extended key, not the sysop's ESC.
TEST_F(SplitChatTest, AnExtendedKeyWhoseScanCodeIsEscEndsNothing) {
  // The keyboard gives 0 first and then the scan code. Only the first byte is compared with ESC;
  // the second goes to the sysop key dispatch, whose result decides whether the chat ends.
  keys.Type("a").Extended(0x1B).Type("b");
  ChatAndLook("");
  EXPECT_EQ(Seen(2, 2), " ab\n");
}

// The language has to be stored back as 1, and the frame must still be found.
TEST_F(SplitChatTest, LanguageZeroLooksUpTheFrameOfLanguageOne) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  door.run.info.SetU8(DoorInfo::kLanguage, 0);
  ChatAndLook("");
  EXPECT_EQ(door.run.info.Language(), 1);
  EXPECT_EQ(Seen(1, 1), "--- split ---\n");
}

// "hi" starts in column 2, so the row begins with a blank.
TEST_F(SplitChatTest, SysopTypesInTheUpperHalfInStringTensColour) {
  ChatAndLook("hi");
  EXPECT_EQ(Seen(2, 2), " hi\n");
  EXPECT_EQ(seen_attr_2_2, 0x0F);
}

// Wrap and scroll of the sysop half, rows 2 to 10.
struct HalfCase {
  const char* name;
  std::string typed;
  // Nine rows, written with the empty column 1 as a leading blank and without the blanks at their
  // ends.
  std::string rows;  // rows 2 to 10 as seen before the end
};

class SplitChatHalf : public SplitChatTest, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(SplitChatHalf, ShowsTheRows) {
  ChatAndLook(GetParam().typed);
  EXPECT_EQ(Seen(2, 10), GetParam().rows);
}

// Three characters to a line, "L", digit and carriage return. Cutting one from the end leaves L9
// unfinished on row 10; cutting three leaves row 10 empty.
std::string Typed9Lines() {
  std::string s;
  for (int i = 1; i <= 9; ++i) s += "L" + std::to_string(i) + char(kCr);
  return s;
}

// With " hello" it fills the 77 typing columns from 2 to 78, so the half's column is 79 and the
// next character wraps.
const std::string k71(71, 'a');
const std::string k77(77, 'a');

// Unlike the line chat, a blank wraps too and becomes the first character of the new line, which
// gives "  b". A word is carried only if the line holds more than one, so 76 letters behind a
// leading blank stay put and "x" goes down alone. After nine carriage returns the row is 11, past
// the last row 10: the half is blanked, L8 and L9 move to rows 2 and 3, and typing goes on in row
// 4. A wrap on row 10 scrolls the same way, with the shortened line on row 3 and "hellox" on row
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitChatHalf,
    ::testing::Values(
        HalfCase{"SeventySeventhLandsInColumn78", k77, " " + k77 + "\n" + Blank(8)},
        HalfCase{"SeventyEighthCarriesTheLastWord", k71 + " hello" + "x",
                 " " + k71 + "\n hellox\n" + Blank(7)},
        HalfCase{"SpaceAsTheSeventyEighthStartsTheNewLine", k77 + " b",
                 " " + k77 + "\n  b\n" + Blank(7)},
        HalfCase{"EightyLettersBreakAfter77", std::string(80, 'a'),
                 " " + k77 + "\n aaa\n" + Blank(7)},
        HalfCase{"LeadingBlankAndOneWordNotCarried", " " + std::string(76, 'b') + "x",
                 "  " + std::string(76, 'b') + "\n x\n" + Blank(7)},
        HalfCase{"BackspaceAtColumnTwoDoesNothing", std::string(1, char(kBs)) + "a",
                 " a\n" + Blank(8)},
        HalfCase{"BackspaceErasesTheLastCharacter", std::string("abc") + char(kBs) + "d",
                 " abd\n" + Blank(8)},
        HalfCase{"NineLinesFillTheHalf", Typed9Lines().substr(0, Typed9Lines().size() - 1),
                 " L1\n L2\n L3\n L4\n L5\n L6\n L7\n L8\n L9\n"},
        HalfCase{"LineBreakAfterTheLastRowScrolls", Typed9Lines() + "X",
                 " L8\n L9\n X\n" + Blank(6)},
        HalfCase{"WrapOnTheLastRowScrolls",
                 Typed9Lines().substr(0, Typed9Lines().size() - 3) + k71 + " hello" + "x",
                 " L8\n " + k71 + "\n hellox\n" + Blank(6)}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing has been typed in the caller's half yet, so the cursor goes to its first position,
// column 2 of row 12.
TEST_F(SplitChatTest, CarriageReturnHandsTheCursorToTheOtherHalf) {
  ChatAndLook(std::string("hi") + char(kCr));
  EXPECT_EQ(cursor_col, 2);
  EXPECT_EQ(cursor_row, 12);
}

TEST_F(SplitChatTest, SysopKeysOfThePromptsDoNothing) {
  // The values are noted first and compared after the chat, so a key that changed one of them
  // would show.
  std::int32_t seconds = door.run.state().SecondsAllowed;
  bool flag_s = door.run.info.FlagS();
  bool available = door.run.info.SysopAvailableFlag();
  keys.Type("a")
      .Extended(testing::kAltH)
      .Extended(testing::kPgUp)
      .Extended(testing::kAltS)
      .Extended(testing::kF7)
      .Extended(testing::kF2)
      .Extended(testing::kUp)
      .Type("b");
  // An exception thrown by one of the keys fails the test here, and the "b" typed after them
  // proves that the chat was still running.
  EXPECT_NO_THROW(ChatAndLook(""));
  EXPECT_EQ(Seen(2, 2), " ab\n");
  EXPECT_EQ(door.run.state().SecondsAllowed, seconds);
  EXPECT_EQ(door.run.info.FlagS(), flag_s);
  EXPECT_EQ(door.run.info.SysopAvailableFlag(), available);
}

// The test frame neither clears the screen nor moves the cursor, so its second copy lands right
// behind the "a" on row 2.
TEST_F(SplitChatTest, AltRShowsTheFrameAgainAtTheCursor) {
  board.WriteFile("TEXT/SPLIT.ANS", "FRAME");
  keys.Type("a").Extended(testing::kAltR);
  ChatAndLook("");
  EXPECT_EQ(Seen(1, 2), "FRAME\n aFRAME\n");
}

// Checks both the flag and the capture file, which has to exist once capture is on.
TEST_F(SplitChatTest, AltQSwitchesCapture) {
  keys.Extended(testing::kAltQ);
  ChatAndLook("");
  EXPECT_TRUE(door.run.info.CaptureOn());
  EXPECT_TRUE(board.Exists("LOG/KORCAP.1"));
}

// With a caller on the line: the caller's half and what goes out on the wire.
class SplitChatWireTest : public ::testing::Test {
 protected:
  SplitChatWireTest() {
    // Opens only while no caller byte waits, so the next sysop key can't displace a byte of the
    // caller's that is queued before it.
    keys.SetGate([this] { return !ComCharReady(door.run); });
  }
  // The bytes become a step of the same script as the sysop's keys and arrive over the serial
  // line.
  PacedKeys& Caller(std::string_view bytes) {
    return keys.Caller(bytes, [this](std::string_view b) { door.Feed(b); });
  }
  // Runs the chat with the script so far, notes the screen and the wire of the typing
  // (after the start), then ends it with ESC.
  void ChatAndLook() {
    keys.Then([&] {
      seen = ScreenRows(door.machine.video, 1, 25);
      // The wire is taken here, before ESC, so the clearing of the screen at the end is not part
      // of it. Without an earlier SkipStart it also holds the frame and the names.
      typed = door.TakeWire();
      cursor_col = door.machine.console.WhereX();
      cursor_row = door.machine.console.WhereY();
    });
    keys.Key(kEsc);
    SplitChat(door.run);
  }
  void SkipStart() {
    // Runs inside the chat, because keys are read only after the start has been sent. Taking the
    // wire empties it, so whatever was sent up to this step is left out of `typed`.
    keys.Then([&] { start = door.TakeWire(); });
  }

  testing::SerialDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
  std::string start, seen, typed;
  int cursor_col = 0, cursor_row = 0;
};

using text::testing::kEscText;
const std::string kSysopColour = kEscText + "[1;37;40m";   // @X0F
const std::string kCallerColour = kEscText + "[1;33;40m";  // @X0E

std::string At(int col, int row) {
  // The sequence wants the row first, the parameters follow GotoXY with the column first: At(60,
  // 11) gives ESC[11;60H.
  return kEscText + "[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}
// Characters typed from column `col` of `row` on: each placed, then coloured.
std::string Typed(const std::string& colour, int col, int row, const std::string& text) {
  std::string s;
  // HandleChar places the cursor anew before a character, because the other side may have moved it
  // in between.
  for (char c : text) s += At(col++, row) + colour + c;
  return s;
}

TEST_F(SplitChatWireTest, StartPlacesTheNamesAndTheEndClearsTheScreen) {
  board.WriteFile("TEXT/SPLIT.ANS", "frame");
  keys.Key(kEsc);
  SplitChat(door.run);
  // Both names are padded to 13 characters, "Sam Sysop" with four blanks and "Carol Caller" with
  // one. The final line end comes from PrintLn, which sends the clear code.
  EXPECT_EQ(door.Wire(), "frame" + At(60, 11) + "Sam Sysop    " + At(60, 22) + "Carol Caller " +
                             kEscText + "[2J\n\r");
}

TEST_F(SplitChatWireTest, SysopsCharactersArePlacedInTheUpperHalf) {
  SkipStart();
  keys.Type("hi");
  ChatAndLook();
  EXPECT_EQ(typed, Typed(kSysopColour, 2, 2, "hi"));
}

TEST_F(SplitChatWireTest, WrapCarriesTheLastWordOnTheWire) {
  SkipStart();
  keys.Type(std::string(71, 'a') + " hello" + "x");
  ChatAndLook();
  // The cursor is put at column 79, just behind "hello", before the five characters are erased.
  // The word is then printed in one piece with a colour code, unlike in the line chat, and "x"
  // follows at column 2 + 5 = 7.
  EXPECT_EQ(typed, Typed(kSysopColour, 2, 2, std::string(71, 'a') + " hello") + At(79, 2) +
                       kEscText + "[5D     " + kEscText + "[5D" + At(2, 3) + kSysopColour +
                       "hello" + Typed(kSysopColour, 7, 3, "x"));
}

// Markup in a word the caller's wrap carries: shown as typed, nothing acted on.
class SplitChatCarriedMarkup : public SplitChatWireTest,
                               public ::testing::WithParamInterface<std::string> {};

TEST_P(SplitChatCarriedMarkup, IsShownAsTheCallerTypedIt) {
  const std::string& word = GetParam();
  SkipStart();
  // Filler, blank and word fill the 77 typing columns, for "@CLS@" 71 + 1 + 5, so the "z" forces
  // the carry.
  const std::string filler(76 - word.size(), 'a');
  Caller(filler + " " + word + "z");
  ChatAndLook();
  const std::string left = kEscText + "[" + std::to_string(word.size()) + "D";
  // The codes are expected twice as plain text: character by character on row 12, then as a whole
  // word on row 13.
  EXPECT_EQ(typed, Typed(kCallerColour, 2, 12, filler + " " + word) + At(79, 12) + left +
                       std::string(word.size(), ' ') + left + At(2, 13) + kCallerColour + word +
                       Typed(kCallerColour, 2 + static_cast<int>(word.size()), 13, "z"));
  EXPECT_EQ(RowOf(seen, 13), " " + word + "z");
  // A hang-up code that was acted on would have dropped the line.
  EXPECT_EQ(door.line.dtr_drops(), 0);
}

INSTANTIATE_TEST_SUITE_P(Words, SplitChatCarriedMarkup,
                         ::testing::Values("@CLS@", "@X4F", "@HANGUP@", "@PAUSE@", "@X1F:A5"));

// The first backspace, in column 2, sends not even a cursor move. The second places the cursor
// behind the "a" at column 3 and blanks one cell.
TEST_F(SplitChatWireTest, BackspaceAtColumnTwoSendsNothing) {
  SkipStart();
  keys.Key(kBs).Type("a").Key(kBs);
  ChatAndLook();
  EXPECT_EQ(typed,
            Typed(kSysopColour, 2, 2, "a") + At(3, 2) + kEscText + "[1D " + kEscText + "[1D");
}

// The caller's half begins on row 12.
TEST_F(SplitChatWireTest, CallerTypesInTheLowerHalfInStringElevensColour) {
  SkipStart();
  Caller("yo");
  ChatAndLook();
  EXPECT_EQ(typed, Typed(kCallerColour, 2, 12, "yo"));
  EXPECT_EQ(RowOf(seen, 12), " yo");
}

TEST_F(SplitChatWireTest, CarriageReturnHandsTheCursorToTheOtherHalf) {
  SkipStart();
  keys.Type("ab");
  Caller("x\r");
  ChatAndLook();
  // Two cursor moves follow the carriage return: At(2, 13) is the caller's new line, At(4, 2) the
  // place behind the sysop's "ab", where the cursor stays.
  EXPECT_EQ(typed, Typed(kSysopColour, 2, 2, "ab") + Typed(kCallerColour, 2, 12, "x") + At(2, 13) +
                       At(4, 2));
  EXPECT_EQ(cursor_col, 4);
  EXPECT_EQ(cursor_row, 2);
}

TEST_F(SplitChatWireTest, CallersEscIsIgnored) {
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \x1b escape.
  Caller(
      "\x1b"
      "a");
  ChatAndLook();
  EXPECT_EQ(RowOf(seen, 12), " a");
}

TEST_F(SplitChatWireTest, CallersHalfScrollsAfterItsTenthRow) {
  // Ten carriage returns lead from row 12 to row 22, past the last row 21. The scroll then shows
  // C9 and C10 on rows 12 and 13, and "z" lands on row 14.
  for (int i = 1; i <= 10; ++i) Caller("C" + std::to_string(i) + "\r");
  Caller("z");
  ChatAndLook();
  std::string rows;
  for (int row = 12; row <= 21; ++row) rows += RowOf(seen, row) + "\n";
  EXPECT_EQ(rows, " C9\n C10\n z\n\n\n\n\n\n\n\n");
  // The name sits directly below the half, so a scroll that blanked one row too many would erase
  // it.
  EXPECT_EQ(RowOf(seen, 22), std::string(59, ' ') + "Carol Caller");
}

TEST_F(SplitChatWireTest, LinesTheScrollShowsAgainAreShownAsTyped) {
  // Eight plain lines and the two with codes make ten, so the scroll happens at the last carriage
  // return, when those two are the lines it prints again.
  for (int i = 1; i <= 8; ++i) Caller("C" + std::to_string(i) + "\r");
  Caller("@CLS@\r@HANGUP@\r");
  Caller("z");
  ChatAndLook();
  std::string rows;
  for (int row = 12; row <= 14; ++row) rows += RowOf(seen, row) + "\n";
  EXPECT_EQ(rows, " @CLS@\n @HANGUP@\n z\n");
  // Still there only if the repeated "@CLS@" did not clear the screen.
  EXPECT_EQ(RowOf(seen, 22), std::string(59, ' ') + "Carol Caller");
  EXPECT_EQ(door.line.dtr_drops(), 0);
}

TEST_F(SplitChatWireTest, ScrollBlanksTheHalfOnTheWire) {
  for (int i = 1; i <= 8; ++i) keys.Type("L" + std::to_string(i) + "\r");
  keys.Type("L9");
  // Queued late on purpose: it drops the first nine lines from the wire too, so that only the
  // carriage return that scrolls is left to compare.
  SkipStart();
  keys.Key(kCr);
  ChatAndLook();
  std::string blank;
  for (int row = 2; row <= 10; ++row) blank += At(2, row) + std::string(77, ' ');
  // The cursor first goes to row 11, since the carriage return moves it before the scroll is
  // checked. Rows 2 to 10 are then overwritten with 77 blanks apiece, L8 and L9 are printed whole,
  // and the cursor passes to the caller's half.
  EXPECT_EQ(typed, At(2, 11) + blank + At(2, 2) + kSysopColour + "L8" + At(2, 3) + kSysopColour +
                       "L9" + At(2, 12));
}

TEST_F(SplitChatWireTest, AltVShowsALocalFileAndThenTheFrameAgain) {
  board.WriteFile("TEXT/SPLIT.ANS", "FRAME");
  board.WriteFile("TEXT/VIEW.TXT", "viewed text\r\n");
  SkipStart();
  // The file name ends with a carriage return, and the blank after it answers the prompt that
  // closes the view.
  keys.Extended(testing::kAltV).Type("C:\\TEXT\\VIEW.TXT\r").Type(" ");
  ChatAndLook();
  std::size_t viewed = typed.find("viewed text");
  ASSERT_NE(viewed, std::string::npos) << typed;
  // The search begins at the viewed text, so only a frame sent after the file counts.
  EXPECT_NE(typed.find("FRAME", viewed), std::string::npos) << typed;
}

}  // namespace
}  // namespace kit
