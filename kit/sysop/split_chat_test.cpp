#include <gtest/gtest.h>

#include <string>

#include "kit/sysop/chat.h"
#include "kit/sysop/chat_test_support.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

using testing::ChatBoard;
using testing::PacedKeys;
using testing::ScreenRow;
using testing::ScreenRows;

constexpr std::uint8_t kEsc = 27, kCr = 13, kBs = 8;

class SplitChatTest : public ::testing::Test {
 protected:
  // Types the keys, notes the screen, then ends the chat with ESC.
  void ChatAndLook(const std::string& typed) {
    keys.Type(typed).Then([&] { Look(); }).Key(kEsc);
    SplitChat(door.run);
  }
  void Look() {
    seen = ScreenRows(door.machine.video, 1, 25);
    cursor_col = door.machine.console.WhereX();
    cursor_row = door.machine.console.WhereY();
    seen_attr_2_2 = door.machine.video.Attr(2, 2);
  }
  // Rows `first` to `last` as they were seen.
  std::string Seen(int first, int last) const {
    std::string s;
    std::size_t at = 0;
    for (int row = 1; row <= last; ++row) {
      std::size_t end = seen.find('\n', at);
      if (row >= first) s += seen.substr(at, end - at + 1);
      at = end + 1;
    }
    return s;
  }

  testing::TestDoor door;
  ChatBoard board{door};
  PacedKeys keys{door.machine.keyboard};
  std::string seen;
  int cursor_col = 0, cursor_row = 0;
  std::uint8_t seen_attr_2_2 = 0;
};

std::string Blank(int n) {
  return std::string(n, '\n');
}

TEST_F(SplitChatTest, ShowsTheFrameAndBothNames) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  ChatAndLook("");
  EXPECT_EQ(Seen(1, 1), "--- split ---\n");
  EXPECT_EQ(Seen(11, 11), std::string(59, ' ') + "Sam Sysop\n");
  EXPECT_EQ(Seen(22, 22), std::string(59, ' ') + "Carol Caller\n");
}

TEST_F(SplitChatTest, NamesAreCutToThirteen) {
  door.run.config.SetStr(BoardConfig::kSysopName, 30, "Maximilian Sysop-Longname");
  ChatAndLook("");
  EXPECT_EQ(Seen(11, 11), std::string(59, ' ') + "Maximilian Sy\n");
}

TEST_F(SplitChatTest, LogsNodeStatusAndClearsTheScreenAtTheEnd) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  door.run.info.SetBool(DoorInfo::kPageRequest, true);
  keys.Type("hello").Then([&] { door.clock.Advance(3'000); }).Key(kEsc);
  SplitChat(door.run);
  EXPECT_EQ(board.ReadFile("LOG/LOG1.TXT"),
            "12:00:00  Sysop started splitchat.\r\n12:00:03  Sysop ended splitchat.\r\n");
  std::string node = board.ReadFile("SYS/NODE.1");
  ASSERT_EQ(node.size(), NodeStatus::kSize);
  EXPECT_EQ(static_cast<std::uint8_t>(node[NodeStatus::kStatus]), 17);
  EXPECT_FALSE(door.run.info.PageRequest());
  EXPECT_TRUE(door.run.state().PagingOn);
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 25), Blank(25));
}

TEST_F(SplitChatTest, LocalF1EndsTheChat) {
  keys.Type("a").Extended(testing::kF1).Type("b");
  SplitChat(door.run);
  EXPECT_EQ(ScreenRows(door.machine.video, 1, 25), Blank(25));
}

TEST_F(SplitChatTest, LanguageZeroLooksUpTheFrameOfLanguageOne) {
  board.WriteFile("TEXT/SPLIT.ANS", "--- split ---");
  door.run.info.SetU8(DoorInfo::kLanguage, 0);
  ChatAndLook("");
  EXPECT_EQ(door.run.info.Language(), 1);
  EXPECT_EQ(Seen(1, 1), "--- split ---\n");
}

TEST_F(SplitChatTest, SysopTypesInTheUpperHalfInStringTensColour) {
  ChatAndLook("hi");
  EXPECT_EQ(Seen(2, 2), " hi\n");
  EXPECT_EQ(seen_attr_2_2, 0x0F);
}

// Wrap and scroll of the sysop half, rows 2 to 10.
struct HalfCase {
  const char* name;
  std::string typed;
  std::string rows;  // rows 2 to 10 as seen before the end
};

class SplitChatHalf : public SplitChatTest, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(SplitChatHalf, ShowsTheRows) {
  ChatAndLook(GetParam().typed);
  EXPECT_EQ(Seen(2, 10), GetParam().rows);
}

std::string Typed9Lines() {
  std::string s;
  for (int i = 1; i <= 9; ++i) s += "L" + std::to_string(i) + char(kCr);
  return s;
}

const std::string k71(71, 'a');
const std::string k77(77, 'a');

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

TEST_F(SplitChatTest, CarriageReturnHandsTheCursorToTheOtherHalf) {
  ChatAndLook(std::string("hi") + char(kCr));
  EXPECT_EQ(cursor_col, 2);
  EXPECT_EQ(cursor_row, 12);
}

TEST_F(SplitChatTest, SysopKeysOfThePromptsDoNothing) {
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
  EXPECT_NO_THROW(ChatAndLook(""));
  EXPECT_EQ(Seen(2, 2), " ab\n");
  EXPECT_EQ(door.run.state().SecondsAllowed, seconds);
  EXPECT_EQ(door.run.info.FlagS(), flag_s);
  EXPECT_EQ(door.run.info.SysopAvailableFlag(), available);
}

TEST_F(SplitChatTest, AltRShowsTheFrameAgainAtTheCursor) {
  board.WriteFile("TEXT/SPLIT.ANS", "FRAME");
  keys.Type("a").Extended(testing::kAltR);
  ChatAndLook("");
  EXPECT_EQ(Seen(1, 2), "FRAME\n aFRAME\n");
}

TEST_F(SplitChatTest, AltQSwitchesCapture) {
  keys.Extended(testing::kAltQ);
  ChatAndLook("");
  EXPECT_TRUE(door.run.info.CaptureOn());
  EXPECT_TRUE(board.Exists("LOG/KORCAP.1"));
}

}  // namespace
}  // namespace kit
