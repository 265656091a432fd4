#include <gtest/gtest.h>

#include <string>

#include "kit/sysop/chat.h"
#include "kit/sysop/chat_test_support.h"

namespace kit {
namespace {

using testing::ChatBoard;
using testing::PacedKeys;
using testing::ScreenRow;
using testing::ScreenRows;

constexpr std::uint8_t kEsc = 27, kCr = 13, kBs = 8;

class LineChatTest : public ::testing::Test {
 protected:
  void Chat(std::uint8_t mode = 1) { LineChat(door.run, mode); }
  std::string Row(int row) const { return ScreenRow(door.machine.video, row); }

  testing::TestDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
};

TEST_F(LineChatTest, StartsAndEndsWithLogNodeStatusAndScreens) {
  board.WriteFile("TEXT/CHATSTAR.ANS", "Chat started\r\n");
  board.WriteFile("TEXT/CHATSTA1.ANS", "Other start screen\r\n");
  board.WriteFile("TEXT/CHATEND.ANS", "Chat ended\r\n");
  door.run.info.SetBool(DoorInfo::kPageRequest, true);
  keys.Type("hi").Then([&] { door.clock.Advance(65'000); }).Key(kEsc);
  Chat(1);

  EXPECT_EQ(board.ReadFile("LOG/LOG1.TXT"),
            "12:00:00  Sysop started linechat.\r\n12:01:05  Sysop ended linechat.\r\n");
  std::string node = board.ReadFile("SYS/NODE.1");
  ASSERT_EQ(node.size(), NodeStatus::kSize);
  EXPECT_EQ(static_cast<std::uint8_t>(node[NodeStatus::kStatus]), 17);
  EXPECT_FALSE(door.run.info.PageRequest());
  EXPECT_TRUE(door.run.state().PagingOn);
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 3), "Chat started\nhiChat ended\n\n");
}

TEST_F(LineChatTest, ModeTwoShowsTheOtherStartScreen) {
  board.WriteFile("TEXT/CHATSTAR.ANS", "Chat started\r\n");
  board.WriteFile("TEXT/CHATSTA1.ANS", "Other start screen\r\n");
  keys.Key(kEsc);
  Chat(2);
  EXPECT_EQ(Row(1), "Other start screen");
}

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

TEST_F(LineChatTest, SysopTextIsShownInTheColourOfStringTen) {
  keys.Type("ab").Key(kEsc);
  Chat();
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(door.machine.video.Attr(1, 1), 0x0F);
  EXPECT_EQ(door.machine.video.Attr(2, 1), 0x0F);
}

// Word wrap, on the local screen: what the rows show once the keys are typed.
struct WrapCase {
  const char* name;
  std::string typed;
  std::string rows;  // rows 1 to 3
};

class LineChatWrap : public LineChatTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LineChatWrap, ShowsTheRows) {
  keys.Type(GetParam().typed).Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 3), GetParam().rows);
}

const std::string k72(72, 'a');
const std::string k78(78, 'a');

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
  std::string table;
  std::string typed;
  std::string rows;  // rows 1 to 2
};

class LineChatSubstitution : public LineChatTest,
                             public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(LineChatSubstitution, ShowsTheRows) {
  board.WriteFile("STRS/WORDWRAP.CFG", GetParam().table);
  keys.Type(GetParam().typed).Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), GetParam().rows);
}

std::string Lines(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\r\n";
  return s;
}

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

TEST_F(LineChatTest, MissingTableAndScreensLeaveThePlainChat) {
  keys.Type("btw").Key(kEsc);
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "btw\n\n");
}

TEST_F(LineChatTest, LocalF1EndsTheChat) {
  keys.Type("a").Extended(testing::kF1).Type("b");
  Chat();
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 2), "a\n\n");  // "b" was never taken
}

TEST_F(LineChatTest, OtherSysopKeysTypeNothing) {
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

}  // namespace
}  // namespace kit
