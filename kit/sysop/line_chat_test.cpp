/*
 * Runs LineChat to its end on scripted keys and compares what it leaves behind: local screen rows
 * and colours, the log, the node status file and the bytes sent to the caller. Board files and
 * door flags are set first, since the chat reads its substitution table and shows its start screen
 * before it takes a key. The script then has to end in the sysop's ESC or F1, the keys that leave
 * the loop. LineChatTest works on the local screen alone, with two tables of cases for word wrap
 * and substitutions, while LineChatWireTest adds a serial line and a caller's bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/comm/comm.h"
#include "kit/sysop/chat.h"
#include "kit/testing/chat_test_support.h"
#include "kit/testing/serial_door.h"
#include "platform/testing/control_text.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using testing::ChatBoard;
using testing::PacedKeys;
using testing::ScreenRow;
using testing::ScreenRows;

using text::kEsc, text::kCr, text::kBs;

class LineChatTest : public ::testing::Test {
 protected:
  // Returns only once the script has ended the chat, so the keys must be queued before this call.
  // Mode 1 stands for any mode but 2: it shows CHATSTAR.
  void Chat(std::uint8_t mode = 1) { LineChat(door.run, mode); }
  std::string Row(int row) const { return ScreenRow(door.machine.video, row); }

  // Declared first because board and keys are built from it; members are constructed in the order
  // of declaration.
  testing::TestDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
};

// Covers a whole chat: what the start sets, what the end puts back and the two log lines.
TEST_F(LineChatTest, StartsAndEndsWithLogNodeStatusAndScreens) {
  board.WriteFile("TEXT/CHATSTAR.ANS", "Chat started\r\n");
  board.WriteFile("TEXT/CHATSTA1.ANS", "Other start screen\r\n");
  board.WriteFile("TEXT/CHATEND.ANS", "Chat ended\r\n");
  // Set beforehand so that the check below proves the start of the chat clears it.
  door.run.info.SetBool(DoorInfo::kPageRequest, true);
  // The clock moves 65,000 ms between the typing and ESC, which takes the end line of the log from
  // 12:00:00 to 12:01:05.
  keys.Type("hi").Then([&] { door.clock.Advance(65'000); }).Key(kEsc);
  Chat(1);

  EXPECT_EQ(board.ReadFile("LOG/LOG1.TXT"),
            "12:00:00  Sysop started linechat.\r\n12:01:05  Sysop ended linechat.\r\n");
  std::string node = board.ReadFile("SYS/NODE.1");
  // An assertion that stops the test, because the next line indexes into the string and a short
  // file would be read out of range.
  ASSERT_EQ(node.size(), NodeStatus::kSize);
  EXPECT_EQ(static_cast<std::uint8_t>(node[NodeStatus::kStatus]), 17);
  EXPECT_FALSE(door.run.info.PageRequest());
  EXPECT_TRUE(door.run.state().PagingOn);
  // The end screen follows "hi" on the same row: LineChat sends no line end before it shows
  // CHATEND.
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 3), "Chat started\nhiChat ended\n\n");
}

// Both start screens exist, so a wrong choice shows the other text instead of an empty row.
TEST_F(LineChatTest, ModeTwoShowsTheOtherStartScreen) {
  board.WriteFile("TEXT/CHATSTAR.ANS", "Chat started\r\n");
  board.WriteFile("TEXT/CHATSTA1.ANS", "Other start screen\r\n");
  keys.Key(kEsc);
  Chat(2);
  EXPECT_EQ(Row(1), "Other start screen");
}

// Language 0 is the value tried. It has to be stored back as 1, and the start screen must still be
// found.
TEST_F(LineChatTest, LanguageOutsideOneToFiveBecomesOne) {
  board.WriteFile("TEXT/CHATSTAR.ANS", "Chat started\r\n");
  door.run.info.SetU8(DoorInfo::kLanguage, 0);
  keys.Key(kEsc);
  Chat();
  EXPECT_EQ(door.run.info.Language(), 1);
  EXPECT_EQ(Row(1), "Chat started");
}

TEST_F(LineChatTest, LocalOnlyRunWritesNoLog) {
  door.run.info.SetBool(DoorInfo::kLocalOnly, true);
  keys.Key(kEsc);
  Chat();
  EXPECT_FALSE(board.Exists("LOG/LOG1.TXT"));
}

// Attr takes the column first and then the row, so the two checks look at "a" and "b" on row 1.
// 0x0F is bright white on black.
TEST_F(LineChatTest, SysopTextIsShownInTheColourOfStringTen) {
  keys.Type("ab").Key(kEsc);
  Chat();
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(door.machine.video.Attr(1, 1), 0x0F);
  EXPECT_EQ(door.machine.video.Attr(2, 1), 0x0F);
}

// Word wrap, on the local screen: what the rows show once the keys are typed.
struct WrapCase {
  // Used as the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string typed;
  // ScreenRows drops the blanks at the end of a row and closes each row with a line feed, so an
  // empty row is a lone "\n".
  std::string rows;  // rows 1 to 3
};

class LineChatWrap : public LineChatTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LineChatWrap, ShowsTheRows) {
  // No CHATEND is written in these cases, so the rows still show the typed text when the chat has
  // returned.
  keys.Type(GetParam().typed).Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 3), GetParam().rows);
}

// With " hello" added this makes 78 characters. Column() is then 79, past the wrap column, and the
// next character other than a blank, backspace or carriage return wraps.
const std::string k72(72, 'a');
const std::string k78(78, 'a');

// In LastWordCarried the "x" finds the last blank before "hello" and takes that word down, giving
// "hellox". One leading blank is enough for a carry, so 77 letters behind it move as a whole and
// row 1 is left empty. Without a blank the line just breaks. A blank at column 79 is exempt from
// the wrap, and the "y" after it starts an empty line because the old one ends in a blank. After
// 78 letters, a backspace makes room for "x" at column 78, so only "y" wraps.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineChatWrap,
    ::testing::Values(
        WrapCase{"LastWordCarried", k72 + " hello" + "x", k72 + "\nhellox\n\n"},
        WrapCase{"OneWordAfterLeadingBlankCarried", " " + std::string(77, 'b') + "x",
                 "\n" + std::string(77, 'b') + "x\n\n"},
        WrapCase{"RunWithoutBlankBreaksAtThe79th", k78 + std::string(78, 'b') + "c",
                 k78 + "\n" + std::string(78, 'b') + "\nc\n"},
        WrapCase{"BlankAtColumn79PrintedWithoutWrap", k78 + " y", k78 + "\ny\n\n"},
        WrapCase{"LineEndingInBlankStartsEmpty", k72 + " hell " + "y", k72 + " hell\ny\n\n"},
        WrapCase{"BackspaceAtColumnOneNeverJoinsLines",
                 std::string("ab") + char(kCr) + char(kBs) + char(kBs) + "c", "ab\nc\n\n"},
        WrapCase{"BackspaceErasesOneCharacter", std::string("abc") + char(kBs) + "d", "abd\n\n\n"},
        WrapCase{"BackspaceBeforeTheWrapColumnKeepsTheLine", k78 + char(kBs) + "xy",
                 k78.substr(0, 77) + "x\ny\n\n"},
        WrapCase{"CarriageReturnStartsAnEmptyLine", k72 + char(kCr) + std::string(7, 'c'),
                 k72 + "\n" + std::string(7, 'c') + "\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Substitutions from WORDWRAP.CFG.
struct SubstitutionCase {
  const char* name;
  // The whole content of WORDWRAP.CFG, line ends included, so that a case can leave out the last
  // one or give an empty file.
  std::string table;
  std::string typed;
  std::string rows;  // rows 1 to 2
};

class LineChatSubstitution : public LineChatTest,
                             public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(LineChatSubstitution, ShowsTheRows) {
  // Has to come before Chat(), which loads the table once at its start.
  board.WriteFile("STRS/WORDWRAP.CFG", GetParam().table);
  keys.Type(GetParam().typed).Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), GetParam().rows);
}

// Filler entries that never match the typed text; their number decides whether the entry after
// them is the 25th or the 26th.
std::string Lines(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\r\n";
  return s;
}

// The key is compared with the end of the line after each typed character, so "btwo" has become
// "by the way" before the "o" arrives. Entries run in table order on the changed line: "btw" gives
// "by the way", whose "way" the next entry turns into "road". For the replacement that does not
// fit, 70 letters and a blank remain, Column() is 72, and 72 + 10 is over 78, so it goes to a new
// line. An entry is cut to 45 characters, which leaves 43 for the replacement after "k ".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineChatSubstitution,
    ::testing::Values(
        SubstitutionCase{"KeyReplaced", "btw by_the_way\r\n", "see btw", "see by the way\n\n"},
        SubstitutionCase{"KeyInAnyCase", "btw by_the_way\r\n", "BtW", "by the way\n\n"},
        SubstitutionCase{"KeyInCapitalsInTheTable", "BTW by_the_way\r\n", "btw", "by the way\n\n"},
        SubstitutionCase{"KeyAtTheEndOfALongerWord", "btw by_the_way\r\n", "xbtw",
                         "xby the way\n\n"},
        SubstitutionCase{"KeyInsideAWordNotReplacedAfterIt", "btw by_the_way\r\n", "btwo",
                         "by the wayo\n\n"},
        SubstitutionCase{"SingleWordEntryDeletesTheWord", "um\r\n", "so um ok", "so  ok\n\n"},
        SubstitutionCase{"UnderscoreInTheKeyIsABlank", "i_am I'm\r\n", "so i am", "so I'm\n\n"},
        SubstitutionCase{"EntriesApplyInTableOrderOnTheChangedLine",
                         "btw by_the_way\r\nway road\r\n", "btw", "by the road\n\n"},
        SubstitutionCase{"ReplacementThatDoesNotFitStartsANewLine", "btw by_the_way\r\n",
                         std::string(70, 'a') + " btw", std::string(70, 'a') + "\nby the way\n"},
        SubstitutionCase{"BlankLineChangesNothing", "\r\nbtw by_the_way\r\n",
                         k72 + " hello" + "x btw", k72 + "\nhellox by the way\n"},
        SubstitutionCase{"EntryCutTo45Characters", "k " + std::string(50, 'r') + "\r\n", "k",
                         std::string(43, 'r') + "\n\n"},
        SubstitutionCase{"TwentyFiveEntriesAreRead", Lines("qq x", 24) + "btw by_the_way\r\n",
                         "btw", "by the way\n\n"},
        SubstitutionCase{"TheTwentySixthIsNot", Lines("qq x", 25) + "btw by_the_way\r\n", "btw",
                         "btw\n\n"},
        SubstitutionCase{"LastLineWithoutLineEnd", "btw by_the_way", "btw", "by the way\n\n"},
        SubstitutionCase{"EmptyFileKeepsBlanks", "", "a b ", "a b\n\n"},
        SubstitutionCase{"UnderscoreKeyReplacesABlank", "_ +\r\n", "a b", "a+b\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A table that can't be opened counts as an empty one, and missing screens print nothing, so only
// the typed text is left.
TEST_F(LineChatTest, MissingTableAndScreensLeaveThePlainChat) {
  keys.Type("btw").Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "btw\n\n");
}

// The script holds no ESC: the chat returns only if F1 ends it.
TEST_F(LineChatTest, LocalF1EndsTheChat) {
  keys.Type("a").Extended(testing::kF1).Type("b");
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "a\n\n");  // "b" was never taken
}

TEST_F(LineChatTest, OtherSysopKeysTypeNothing) {
  // Noted before the chat and compared afterwards, so the test does not depend on the flag's
  // starting value.
  bool available = door.run.info.SysopAvailableFlag();
  keys.Type("a")
      .Extended(testing::kF7)
      .Extended(testing::kUp)
      .Extended(testing::kF2)
      .Type("b")
      .Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "ab\n\n");
  EXPECT_EQ(door.run.info.SysopAvailableFlag(), available);
}

// With a caller on the line: what goes out on the wire, and the caller's keys.
class LineChatWireTest : public ::testing::Test {
 protected:
  LineChatWireTest() {
    // The gate is open only while no caller byte waits at the port. It keeps a sysop key from
    // overtaking the caller's bytes queued before it, as the caller's key replaces the sysop's in
    // a shared pass.
    keys.SetGate([this] { return !ComCharReady(door.run); });
  }
  void Chat() { LineChat(door.run, 1); }
  // Puts the caller's bytes into the same script as the sysop's keys, which fixes the order
  // between the two sides. They reach the chat through the serial line, not the keyboard.
  PacedKeys& Caller(std::string_view bytes) {
    return keys.Caller(bytes, [this](std::string_view b) { door.Feed(b); });
  }

  testing::SerialDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
};

using text::testing::kEscText;
const std::string kLineEnd = "\n\r";                      // the UART driver's line end: LF, then CR
const std::string kSysopColour = kEscText + "[1;37;40m";  // @X0F
const std::string kCallerColour = kEscText + "[1;33;40m";  // @X0E

// Each character as the chat prints it: the side's colour, then the character.
std::string Typed(const std::string& colour, const std::string& text) {
  // Fits only characters typed one by one. A carried word or a replacement is printed in one piece
  // and is written out in the tests instead.
  std::string s;
  for (char c : text) s += colour + c;
  return s;
}
// Cursor left, blanks over the text, cursor left again: for 3 characters that is ESC[3D, three
// blanks, ESC[3D.
std::string Erased(int n) {
  std::string left = kEscText + "[" + std::to_string(n) + "D";
  return left + std::string(n, ' ') + left;
}

// The carried "hello" has no colour code of its own: WrapLine prints it without the prefix, and
// the colour of the last typed character still holds.
TEST_F(LineChatWireTest, WrapCarriesTheLastWordOnTheWire) {
  keys.Type(k72 + " hello" + "x").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, k72 + " hello") + Erased(5) + kLineEnd + "hello" +
                             Typed(kSysopColour, "x"));
}

// No erase sequence goes out, since without a blank there is no word to take back.
TEST_F(LineChatWireTest, RunWithoutBlankBreaksOnTheWire) {
  keys.Type(k78 + "bc").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, k78) + kLineEnd + Typed(kSysopColour, "bc"));
}

// The trimmed screen rows can't show blanks past column 78, so the wire is checked: both are sent,
// and only the "y" brings the line end.
TEST_F(LineChatWireTest, BlanksAtColumns79And80PrintedWithoutWrap) {
  keys.Type(k78 + "  y").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, k78 + "  ") + kLineEnd + Typed(kSysopColour, "y"));
}

// Only the three characters of the key are taken back and the "x" stays. The replacement follows
// in one piece behind a single colour code.
TEST_F(LineChatWireTest, SubstitutionOnTheWire) {
  board.WriteFile("STRS/WORDWRAP.CFG", "btw by_the_way\r\n");
  keys.Type("xBTW").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, "xBTW") + Erased(3) + kSysopColour + "by the way");
}

// An empty replacement still sends its colour prefix, so the expected bytes end in a colour code
// with no text.
TEST_F(LineChatWireTest, SingleWordEntryOnTheWire) {
  board.WriteFile("STRS/WORDWRAP.CFG", "um\r\n");
  keys.Type("um").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, "um") + Erased(2) + kSysopColour);
}

// If the blank entry counted as a key, a typed blank would match it and be erased again.
TEST_F(LineChatWireTest, BlankTableLineSendsNothingMore) {
  board.WriteFile("STRS/WORDWRAP.CFG", "\r\n");
  keys.Type("a b ").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, "a b "));
}

// Replacements go through Print, which expands codes, whereas typed characters go through
// PrintChatText and appear as they are.
TEST_F(LineChatWireTest, ReplacementCodesAreExpanded) {
  board.WriteFile("STRS/WORDWRAP.CFG", "sn @SYSOP@\r\n");
  keys.Type("sn").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, "sn") + Erased(2) + kSysopColour + "Sam Sysop");
}

TEST_F(LineChatWireTest, BackspaceAtColumnOneSendsNothing) {
  keys.Type(std::string("a") + char(kCr) + char(kBs) + "b").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kSysopColour, "a") + kLineEnd + Typed(kSysopColour, "b"));
}

TEST_F(LineChatWireTest, EachSideTypesInItsOwnColour) {
  keys.Type("a");
  Caller("bc");
  keys.Type("d").Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(),
            Typed(kSysopColour, "a") + Typed(kCallerColour, "bc") + Typed(kSysopColour, "d"));
  EXPECT_EQ(ScreenRow(door.machine.video, 1), "abcd");
  // Checks the local screen as well as the wire: columns 1 and 4 are the sysop's, columns 2 and 3
  // the caller's.
  const pc::TextVideo& v = door.machine.video;
  EXPECT_EQ(v.Attr(1, 1), 0x0F);
  EXPECT_EQ(v.Attr(2, 1), 0x0E);
  EXPECT_EQ(v.Attr(3, 1), 0x0E);
  EXPECT_EQ(v.Attr(4, 1), 0x0F);
}

// ESC is dropped, but the caller's backspace and carriage return work like the sysop's: "x" is
// erased, "y" takes its place and "z" starts row 2.
TEST_F(LineChatWireTest, CallersEscIsIgnored) {
  Caller(std::string(1, char(kEsc)) + "x" + char(kBs) + "y" + char(kCr) + "z");
  keys.Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kCallerColour, "x") + Erased(1) + Typed(kCallerColour, "y") +
                             kLineEnd + Typed(kCallerColour, "z"));
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "y\nz\n");
}

TEST_F(LineChatWireTest, CallersEscInTheSysopsPassEndsNothing) {
  // A local key waits as the caller's ESC arrives: the ESC, no character, leaves nothing
  // pending in that pass, and the chat goes on until the sysop's ESC.
  door.machine.keyboard.Push('s', 0);
  door.Feed(std::string(1, char(kEsc)));
  keys.Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), "");
  // Proves that the script's own ESC was read and ended the chat; had the caller's ended it, that
  // key would still be waiting.
  EXPECT_TRUE(keys.empty());
}

TEST_F(LineChatWireTest, CallersOtherControlKeysTypeNothing) {
  // Built up from a std::string so that the zero byte is kept; a plain literal would end there.
  Caller(std::string("a") + char(1) + char(9) + char(0) + char(31) + "b");
  keys.Key(kEsc);
  Chat();
  EXPECT_EQ(door.Wire(), Typed(kCallerColour, "ab"));
}

TEST_F(LineChatWireTest, AWordTheWrapCarriesIsShownAsTheCallerTypedIt) {
  struct Case {
    // May hold control characters that the chat drops, so the lengths below are counted from the
    // carried text.
    std::string typed;    // the caller's last word
    std::string carried;  // what the line holds of it
  };
  const Case cases[] = {{"@CLS@", "@CLS@"},         {"@X4F", "@X4F"},
                        {"@HANGUP@", "@HANGUP@"},   {"@PAUSE@", "@PAUSE@"},
                        {"@X1F:A5\x01", "@X1F:A5"}, {"x\x01y", "xy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carried);
    // A new door for each case, hiding the fixture's members of the same names, gives it an empty
    // screen and wire. The new key script needs a gate of its own.
    testing::SerialDoor door;
    ChatBoard board{door};
    PacedKeys keys{door.machine.keyboard};
    keys.SetGate([&] { return !ComCharReady(door.run); });
    // Filler, blank and word make exactly 78 characters, for "@CLS@" 72 + 1 + 5, so the "z" is
    // what carries the word down.
    const std::string filler(77 - c.carried.size(), 'a');
    keys.Caller(filler + " " + c.typed + "z", [&](std::string_view b) { door.Feed(b); });
    keys.Key(kEsc);
    LineChat(door.run, 1);
    EXPECT_EQ(door.Wire(), Typed(kCallerColour, filler + " " + c.carried) +
                               Erased(static_cast<int>(c.carried.size())) + kLineEnd + c.carried +
                               Typed(kCallerColour, "z"));
    EXPECT_EQ(ScreenRows(door.machine.video, 1, 3), filler + "\n" + c.carried + "z\n\n");
    // A hang-up code that was acted on would drop the line, and a pause could swallow the ESC that
    // the next check expects to be used up.
    EXPECT_EQ(door.line.dtr_drops(), 0);
    EXPECT_TRUE(keys.empty());
  }
}

TEST_F(LineChatWireTest, CallersKeyWinsOverTheSysopsInTheSamePass) {
  // Both keys wait when a pass starts: the sysop's reader takes the sysop's key, the
  // caller's first byte replaces it, and no byte of the caller's is lost.
  door.machine.keyboard.Push('s', 0);
  door.Feed("12345");
  keys.Key(kEsc);
  Chat();
  // The sysop's "s" is missing from the wire, while the five bytes of the caller arrive in order.
  EXPECT_EQ(door.Wire(), Typed(kCallerColour, "12345"));
}

}  // namespace
}  // namespace kit
