#include "kit/output/output.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/output/expand_codes.h"
#include "kit/testing/test_door.h"

namespace kit {
namespace {

const std::string kEsc = "\x1b";

void SetStringEntry(DoorRun& run, int index, const std::string& s) {
  auto& slot =
      index <= 50 ? run.object->block1->slots[index - 1] : run.object->block2->slots[index - 51];
  slot[0] = static_cast<std::uint8_t>(s.size());
  std::copy(s.begin(), s.end(), slot.begin() + 1);
}

// A local-only door (nothing reaches the serial side): what the sysop's screen shows.
class LocalOutputTest : public ::testing::Test {
 protected:
  LocalOutputTest() {
    run().info.SetBool(DoorInfo::kLocalOnly, true);
    run().info.SetU8(DoorInfo::kPageLength, 24);
    run().info.SetStr(DoorInfo::kGraphicsMode, 3, "ANS");
    run().info.SetStr(DoorInfo::kUserName, 30, "Bob");
    SetStringEntry(run(), 71, "Press Enter");
    SetStringEntry(run(), 72, "More?");
  }

  DoorRun& run() { return door_.run; }
  pc::TextVideo& video() { return door_.machine.video; }

  std::string Row(int row) {
    std::string s;
    for (int col = 1; col <= pc::TextVideo::kColumns; ++col)
      s += static_cast<char>(video().Char(col, row));
    return s;
  }
  std::string RowText(int row) {
    std::string s = Row(row);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void TypeLocally(const std::string& keys) {
    for (char c : keys) door_.machine.keyboard.Push(static_cast<std::uint8_t>(c), 0);
  }

  testing::TestDoor door_;
};

TEST_F(LocalOutputTest, PrintShowsTheExpandedText) {
  Print(run(), "Hi @USERNAME@");
  EXPECT_EQ(RowText(1), "Hi Bob");
  EXPECT_EQ(video().cursor_col(), 7);
  EXPECT_EQ(video().cursor_row(), 1);
}

TEST_F(LocalOutputTest, PrintLnEndsTheLineLocally) {
  PrintLn(run(), "one");
  PrintLn(run(), "@X1Ftwo");
  EXPECT_EQ(RowText(1), "one");
  EXPECT_EQ(RowText(2), "two");
  EXPECT_EQ(video().Attr(1, 2), 0x1F);
  EXPECT_EQ(video().cursor_col(), 1);
  EXPECT_EQ(video().cursor_row(), 3);
}

TEST_F(LocalOutputTest, PrintPlainShowsCodesAsWritten) {
  PrintPlain(run(), "@USERNAME@");
  PrintPlainLn(run(), "!");
  EXPECT_EQ(RowText(1), "@USERNAME@!");
  EXPECT_EQ(video().cursor_row(), 2);
}

TEST_F(LocalOutputTest, PrintPlainLnCountsALineWithoutPrompting) {
  run().state().PagingOn = true;
  run().state().LineCounter = 23;
  PrintPlainLn(run(), "x");
  EXPECT_EQ(run().state().LineCounter, 24);  // no prompt came up
}

TEST_F(LocalOutputTest, MorePromptComesAfterPageLengthMinusOneLinesFromAClear) {
  run().state().PagingOn = true;
  TypeLocally("\r");
  PrintLn(run(), "@CLS@");  // the counter restarts at 1, then this line counts
  for (int i = 2; i <= 22; ++i) PrintLn(run(), "line");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 1u) << "prompted too early";
  EXPECT_EQ(run().state().LineCounter, 23);
  PrintLn(run(), "line 23");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u) << "no prompt after the 23rd line";
  EXPECT_EQ(run().state().LineCounter, 1);
  EXPECT_TRUE(run().state().PagingOn);
  EXPECT_FALSE(run().state().StopDisplay);
}

TEST_F(LocalOutputTest, PauseOnPromptsAfterAFullPage) {
  TypeLocally("\r");
  PrintLn(run(), "@PAUSEON@");
  for (int i = 2; i <= 23; ++i) PrintLn(run(), "line");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 1u);
  PrintLn(run(), "line 24");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
}

TEST_F(LocalOutputTest, NoPromptWhilePagingIsOff) {
  TypeLocally("\r");
  for (int i = 0; i < 60; ++i) PrintLn(run(), "line");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 1u);
}

TEST_F(LocalOutputTest, ShortPagesPromptAfterEveryLine) {
  run().info.SetU8(DoorInfo::kPageLength, 2);
  run().state().PagingOn = true;
  TypeLocally("\r\r");
  PrintLn(run(), "a");
  PrintLn(run(), "b");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
}

TEST_F(LocalOutputTest, MorePromptAnswers) {
  struct Answer {
    const char* keys;
    bool paging_after;
    bool stop_after;
  };
  const Answer answers[] = {
      {"NS\r", false, false}, {"ns\r", false, false}, {"n\r", true, true},
      {"N\r", true, true},    {"\r", true, false},    {"y\r", true, false},
  };
  for (const Answer& a : answers) {
    run().state().PagingOn = true;
    run().state().StopDisplay = false;
    TypeLocally(a.keys);
    MorePrompt(run());
    EXPECT_EQ(run().state().PagingOn, a.paging_after) << a.keys;
    EXPECT_EQ(run().state().StopDisplay, a.stop_after) << a.keys;
    EXPECT_EQ(door_.machine.keyboard.buffered(), 0u) << a.keys;
  }
}

TEST_F(LocalOutputTest, NonStopAnswerEndsPromptingUntilPagingIsSwitchedOnAgain) {
  run().state().PagingOn = true;
  run().state().LineCounter = 1;
  TypeLocally("ns\r");
  for (int i = 0; i < 23; ++i) PrintLn(run(), "line");
  EXPECT_FALSE(run().state().PagingOn);
  TypeLocally("\r");
  for (int i = 0; i < 60; ++i) PrintLn(run(), "line");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 1u);
}

TEST_F(LocalOutputTest, MorePromptIsShownAndErased) {
  TypeLocally("x");  // typed at the prompt, echoed, then erased with it
  Print(run(), "ab");
  TypeLocally("\r");
  MorePrompt(run());
  // "More? x" was drawn after "ab"; the erase goes back 78 columns (no further than
  // column 1) and blanks 78 columns from there, the whole prompt line.
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(video().cursor_col(), 1);
}

TEST_F(LocalOutputTest, EnterPromptWaitsForAnyKeyAndErasesItself) {
  TypeLocally("q");
  EnterPrompt(run());
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(video().cursor_col(), 1);
}

TEST_F(LocalOutputTest, CtrlAPromptsBeforeAnyOfTheTextIsShown) {
  TypeLocally("q");
  Print(run(), "Hello\x01World");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
  // The prompt was drawn at column 1 and erased before the text came.
  EXPECT_EQ(RowText(1), "HelloWorld");
}

TEST_F(LocalOutputTest, GotoXYCodeMovesBeforeTheTextIsShown) {
  Print(run(), "Hi@GOTOXY:10,5@There");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(5), std::string(9, ' ') + "HiThere");
}

TEST_F(LocalOutputTest, EraseBackBlanksBehindTheCursor) {
  PrintPlain(run(), text::Str(std::string(79, 'x')));
  EraseBack(run(), 78);
  EXPECT_EQ(RowText(1), "x");
  EXPECT_EQ(video().cursor_col(), 2);
}

TEST_F(LocalOutputTest, PrintLocalColours) {
  run().machine.console.SetTextAttr(0x07);
  PrintLocal(run(), "ab@X1Fhello@x1F@X9Cc@XZZd@X4");
  EXPECT_EQ(RowText(1), "abhello@x1Fcd");
  EXPECT_EQ(video().Attr(1, 1), 0x07);   // before the first code: the current colours
  EXPECT_EQ(video().Attr(3, 1), 0x1F);   // bright white on blue
  EXPECT_EQ(video().Attr(8, 1), 0x1F);   // a small x is no code
  EXPECT_EQ(video().Attr(12, 1), 0x1C);  // background 9 shows as 1, never blinking
  EXPECT_EQ(video().Attr(13, 1), 0x73);  // digits outside the set: 7 and 3
}

TEST_F(LocalOutputTest, PrintLocalShowsOtherAtsAndOnly254Characters) {
  PrintLocal(run(), "a@b @cls@ @Xx|");
  EXPECT_EQ(Row(1).substr(0, 11), "a@b @cls@  ");  // @Xx| is a colour code
  EXPECT_EQ(video().cursor_col(), 11);
  PrintLocal(run(), "@CLS@");
  EXPECT_EQ(RowText(1), "");
  PrintLocal(run(), text::Str(std::string(255, 'z')));
  // 254 characters: rows 1 to 3 and 14 of row 4.
  EXPECT_EQ(RowText(3), std::string(80, 'z'));
  EXPECT_EQ(RowText(4), std::string(14, 'z'));
}

}  // namespace
}  // namespace kit
