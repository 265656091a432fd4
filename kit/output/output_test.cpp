/*
 * Checks the output functions from both ends: one fixture runs a local-only door and reads the
 * sysop's screen, the other runs a caller on a serial line and reads the bytes sent. Both store
 * the two prompt texts and attach a waiter that moves the fake clock on, so a prompt without an
 * answer ends by timing out. Answers must be typed or fed before the call that prompts, because
 * that call returns only when the prompt is over. A test between the fixtures compares Print's
 * short path for texts without codes with the full expansion.
 */
#include "kit/output/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/comm/comm.h"
#include "kit/output/expand_codes.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/control_text.h"
#include "platform/testing/screen_text.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

using text::testing::kEscText;

// Entries count from 1 and lie in two blocks, 1 to 50 in the first and the rest in the second, so
// 71 is slot 20 of block2. A slot holds a length byte and then the characters; s has to fit behind
// that byte.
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
    run().info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    run().info.SetStr(DoorInfo::kUserName, "Bob");
    SetStringEntry(run(), 71, "Press Enter");
    SetStringEntry(run(), 72, "More?");
    // Waiting at a prompt moves the fake clock, so the door gets a whole day to keep its time from
    // running out in the middle of a test.
    testing::GiveTime(run(), 24 * 3600);
    door_.machine.AttachWaiter(&waiter_);  // a prompt left without keys times out
  }

  DoorRun& run() { return door_.run; }
  pc::TextVideo& video() { return door_.machine.video; }

  std::string Row(int row) { return pc::testing::RowCells(video(), row); }
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is an
  // empty string and not the row's blanks.
  std::string RowText(int row) {
    std::string s = Row(row);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The keys stay in the buffer until a prompt reads them. The paging tests use this as their
  // sign: one Return still buffered means no prompt came, none buffered means one did.
  void TypeLocally(const std::string& keys) {
    for (char c : keys) door_.machine.keyboard.Push(static_cast<std::uint8_t>(c), 0);
  }

  testing::TestDoor door_;
  testing::ClockAdvancingWaiter waiter_{door_.clock, 1000};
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
  // Attr takes the column first, then the row. The attribute holds the code's two digits as they
  // stand: background 1 in the high half, foreground F in the low.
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

// PrintLn would prompt here, as 23 + 1 reaches the page length with paging on. PrintPlainLn counts
// the line but leaves the prompt to a later PrintLn.
TEST_F(LocalOutputTest, PrintPlainLnCountsALineWithoutPrompting) {
  run().state().PagingOn = true;
  run().state().LineCounter = 23;
  PrintPlainLn(run(), "x");
  EXPECT_EQ(run().state().LineCounter, 24);  // no prompt came up
}

// @CLS@ sets the counter to 1 and its own line makes it 2; the 21 lines of the loop bring it to
// 23. The next one reaches 24, the page length, and CountLine sets the counter back to 1 before
// the prompt.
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

// @PAUSEON@ sets the counter to 0, so its own line is number 1, the loop ends at 23 and the prompt
// waits for the 24th line.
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

// A prompt sets the counter back to 1, and with a page length of 2 the very next line reaches the
// limit again, so two lines use up both Returns.
TEST_F(LocalOutputTest, ShortPagesPromptAfterEveryLine) {
  run().info.SetU8(DoorInfo::kPageLength, 2);
  run().state().PagingOn = true;
  TypeLocally("\r\r");
  PrintLn(run(), "a");
  PrintLn(run(), "b");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
}

// The answer is put in capitals before it is compared, and only a whole "NS" or "N" counts. "NS"
// switches paging off without stopping the display, "N" stops the display and leaves paging on,
// and an empty answer or "y" changes neither.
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

// From 1, the 23rd line reaches 24 and takes the typed answer. The counter runs on past the page
// length during the next 60 lines, but CountLine also asks for PagingOn, so the second Return is
// left unread.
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
  // The 78 blanks written from column 1 end with the cursor at column 79, and the second move of
  // 78 brings it back to 1.
  EXPECT_EQ(video().cursor_col(), 1);
}

TEST_F(LocalOutputTest, EnterPromptWaitsForAnyKeyAndErasesItself) {
  TypeLocally("q");
  EnterPrompt(run());
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(video().cursor_col(), 1);
}

// Print expands the whole text before it shows any of it, so a prompt in the middle runs first and
// the words come out joined. The escape "\x01" ends at the W, which is no hexadecimal digit.
TEST_F(LocalOutputTest, CtrlAPromptsBeforeAnyOfTheTextIsShown) {
  TypeLocally("q");
  Print(run(), "Hello\x01World");
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
  // The prompt was drawn at column 1 and erased before the text came.
  EXPECT_EQ(RowText(1), "HelloWorld");
}

// The move is made during the expansion, so even the "Hi" written before the code lands at column
// 10 of row 5.
TEST_F(LocalOutputTest, GotoXYCodeMovesBeforeTheTextIsShown) {
  Print(run(), "Hi@GOTOXY:10,5@There");
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(5), std::string(9, ' ') + "HiThere");
}

TEST_F(LocalOutputTest, EraseBackBlanksBehindTheCursor) {
  // 79 characters leave the cursor at column 80 without wrapping to the next row. Going back 78
  // reaches column 2, so the first x survives the blanks.
  PrintPlain(run(), text::Str(std::string(79, 'x')));
  EraseBack(run(), 78);
  EXPECT_EQ(RowText(1), "x");
  EXPECT_EQ(video().cursor_col(), 2);
}

// PrintLocal reads the codes itself and does not use ExpandCodes, so its rules differ: a small "x"
// starts no code, and a character outside the capital digits gives background 7 or foreground 3.
// The closing "@X4" is cut short by the end of the text and still shows nothing.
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

// "@Xx|" counts as a colour code although neither character after the X is a digit; all four are
// taken, leaving the cursor at column 11 behind the ten shown.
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

// A caller on COM1 through the UART driver: what reaches the wire.
class WireOutputTest : public ::testing::Test {
 protected:
  WireOutputTest() {
    DoorInfo& info = run().info;
    info.SetU8(DoorInfo::kPageLength, 24);
    info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    info.SetStr(DoorInfo::kUserName, "Bob");
    SetStringEntry(run(), 71, "Press Enter");
    SetStringEntry(run(), 72, "More?");
    testing::GiveTime(run(), 24 * 3600);
    door_.machine.AttachWaiter(&waiter_);
    // Drops what setting up the door may have sent, so a test sees just the bytes of its own
    // calls.
    door_.TakeWire();
  }

  DoorRun& run() { return door_.run; }
  std::string Screen(int row) { return testing::ScreenRow(door_.machine, row); }

  testing::SerialDoor door_;
  testing::ClockAdvancingWaiter waiter_{door_.clock, 1000};
};

// What EraseBack sends for a prompt: 78 columns left, 78 blanks over the text, and 78 left again.
const std::string kErase78 = kEscText + "[78D" + std::string(78, ' ') + kEscText + "[78D";
// On this port the line feed goes out before the carriage return.
const std::string kUartLineEnd = "\n\r";

// "Hello" holds no character that can start a code and takes the short path through PrintTyped;
// the second text goes through the expansion. Both have to reach the wire exactly once.
TEST_F(WireOutputTest, PrintSendsWhatItShowsOnce) {
  Print(run(), "Hello");
  EXPECT_EQ(door_.TakeWire(), "Hello");
  EXPECT_EQ(Screen(1), "Hello");
  Print(run(), "@X1FHi @USERNAME@@X07");
  EXPECT_EQ(door_.TakeWire(), kEscText + "[1;37;44mHi Bob" + kEscText + "[0;37;40m");
}

// The 255 plain characters go out in one piece by the short path. The 25 names of 30 characters
// fill the parts to 240, 240 and 255, and the 15 characters beyond the third part are not sent.
TEST_F(WireOutputTest, PrintSendsAllThreePartsInOrder) {
  Print(run(), text::Str(std::string(255, 'a')));
  EXPECT_EQ(door_.TakeWire(), std::string(255, 'a'));
  run().info.SetStr(DoorInfo::kUserName, std::string(30, 'n'));
  std::string codes;
  for (int i = 0; i < 25; ++i) codes += "@USERNAME@";
  Print(run(), text::Str(codes));
  EXPECT_EQ(door_.TakeWire(), std::string(240 + 240 + 255, 'n'));
}

// A text that holds no code is shown and sent as its expansion is: in one part or, at
// 255 characters, in the two the expansion cuts it into.
TEST(PrintWithoutCodes, ShowsAndSendsWhatTheExpansionWould) {
  // The lengths 254 and 255 lie on either side of the point where the expansion starts a second
  // part. The escape sequences and carriage returns check that control characters pass both ways
  // alike.
  const std::string cases[] = {"plain words",
                               std::string(254, 'a'),
                               std::string(255, 'b'),
                               kEscText + "[1;33mcolour" + kEscText + "[0m and a line end\r\n",
                               std::string(200, 'c') + "\r" + std::string(55, 'd'),
                               ""};
  for (const std::string& text : cases) {
    // Each text gets two new doors, so a colour or cursor position left by the text before it
    // can't hide or cause a difference.
    testing::SerialDoor printed, expanded;
    for (testing::SerialDoor* d : {&printed, &expanded}) {
      d->run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
      d->TakeWire();
    }
    Print(printed.run, text::Str(text));
    ExpandedText parts = ExpandCodes(expanded.run, text::Str(text));
    for (const text::Str& part : parts) EchoLocal(expanded.run, part);
    for (const text::Str& part : parts) ComSendText(expanded.run, part);
    EXPECT_EQ(printed.TakeWire(), expanded.TakeWire()) << text;
    const pc::TextVideo& a = printed.machine.video;
    const pc::TextVideo& b = expanded.machine.video;
    EXPECT_TRUE(std::equal(a.memory().begin(), a.memory().end(), b.memory().begin())) << text;
    EXPECT_EQ(a.cursor_col(), b.cursor_col()) << text;
    EXPECT_EQ(a.cursor_row(), b.cursor_row()) << text;
  }
}

// PrintPlain ends no line, so the "x" of PrintPlainLn joins its text on row 2, and just the calls
// ending in Ln send a line end.
TEST_F(WireOutputTest, LineEndsAndPlainText) {
  PrintLn(run(), "Hi @USERNAME@");
  EXPECT_EQ(door_.TakeWire(), "Hi Bob" + kUartLineEnd);
  PrintPlain(run(), "@USERNAME@");
  EXPECT_EQ(door_.TakeWire(), "@USERNAME@");
  PrintPlainLn(run(), "x");
  EXPECT_EQ(door_.TakeWire(), "x" + kUartLineEnd);
  EXPECT_EQ(Screen(1), "Hi Bob");
  EXPECT_EQ(Screen(2), "@USERNAME@x");
}

// Each piece would act if it were expanded: clear the screen, change the colour, give the name,
// cut it to a width, and wait at the Enter prompt.
TEST_F(WireOutputTest, TypedTextIsSentAndShownAsItStands) {
  Print(run(), "@X1F");
  PrintTyped(run(), "@CLS@@X4F@USERNAME@:A3\x01!");
  EXPECT_EQ(door_.TakeWire(), kEscText + "[1;37;44m" + "@CLS@@X4F@USERNAME@:A3\x01!");
  EXPECT_EQ(Screen(1), "@CLS@@X4F@USERNAME@:A3\x01!");
  EXPECT_EQ(door_.machine.video.Attr(1, 1), 0x1F);  // in the colour printed before it
  // Column 24 holds the "!", the last character, so the colour held through the whole text.
  EXPECT_EQ(door_.machine.video.Attr(24, 1), 0x1F);
  EXPECT_EQ(door_.machine.keyboard.buffered(), 0u);
}

TEST_F(WireOutputTest, TypedTextOnTheLocalScreenOnlyKeepsPrintLocalsColours) {
  PrintLocal(run(), "@X03label ");
  PrintLocalTyped(run(), "@CLS@@X4Fx\x01");
  EXPECT_EQ(door_.TakeWire(), "");
  EXPECT_EQ(Screen(1), "label @CLS@@X4Fx\x01");
  // 17 columns cover both calls: "label " is 6 characters and the typed text 11. The "@X4F" within
  // it must not recolour the x behind it.
  for (int column = 1; column <= 17; ++column)
    EXPECT_EQ(door_.machine.video.Attr(column, 1), 0x03) << column;
}

// GotoXY takes the column first, but the sequence carries the row first. The count is written out
// as a signed number, so -2 goes out with its sign.
TEST_F(WireOutputTest, CursorSequences) {
  GotoXY(run(), 10, 5);
  EXPECT_EQ(door_.TakeWire(), kEscText + "[5;10H");
  CursorLeft(run(), 3);
  EXPECT_EQ(door_.TakeWire(), kEscText + "[3D");
  CursorRight(run(), 12);
  EXPECT_EQ(door_.TakeWire(), kEscText + "[12C");
  CursorLeft(run(), -2);
  EXPECT_EQ(door_.TakeWire(), kEscText + "[-2D");
}

TEST_F(WireOutputTest, EraseBack78) {
  EraseBack(run(), 78);
  EXPECT_EQ(door_.TakeWire(), kErase78);
}

TEST_F(WireOutputTest, MorePromptAfterThe23rdLineOnThePage) {
  run().state().PagingOn = true;
  PrintLn(run(), "@CLS@");
  for (int i = 2; i <= 22; ++i) PrintLn(run(), "line");
  // Taking the wire here also empties it, so the comparison below starts at the 23rd line. The
  // Return is fed after that and gives an empty answer, which leaves paging on and echoes nothing.
  EXPECT_EQ(door_.TakeWire().find("More?"), std::string::npos);
  door_.Feed("\r");
  PrintLn(run(), "line 23");
  EXPECT_EQ(door_.TakeWire(), "line 23" + kUartLineEnd + "More? " + kErase78);
  EXPECT_EQ(run().state().LineCounter, 1);
  EXPECT_TRUE(run().state().PagingOn);
}

// The answer is echoed as typed, though it is compared in capitals, and the Return is not echoed.
// The field takes two characters, so "nsx" is still read as "NS".
TEST_F(WireOutputTest, MorePromptEchoesTheAnswer) {
  struct Answer {
    const char* typed;
    std::string echoed;
    bool paging_after;
    bool stop_after;
  };
  const Answer answers[] = {
      {"ns\r", "ns", false, false},
      {"N\r", "N", true, true},
      {"\r", "", true, false},
      {"nsx\r", "ns", false, false},  // the third character is dropped
  };
  for (const Answer& a : answers) {
    run().state().PagingOn = true;
    run().state().StopDisplay = false;
    door_.Feed(a.typed);
    MorePrompt(run());
    EXPECT_EQ(door_.TakeWire(), "More? " + a.echoed + kErase78) << a.typed;
    EXPECT_EQ(run().state().PagingOn, a.paging_after) << a.typed;
    EXPECT_EQ(run().state().StopDisplay, a.stop_after) << a.typed;
  }
}

// The line raises the counter from 23 to 24 and so prompts. The later calls draw on row 2 and row
// 10, which leaves "shown" on row 1 to be checked at the end.
TEST_F(WireOutputTest, LocalOnlySendsNothingButStillPrompts) {
  run().info.SetBool(DoorInfo::kLocalOnly, true);
  run().state().PagingOn = true;
  run().state().LineCounter = 23;
  door_.machine.keyboard.Push('n', 0);
  door_.machine.keyboard.Push('\r', 0);
  PrintLn(run(), "@X1Fshown");
  Print(run(), "a");
  PrintPlain(run(), "b");
  PrintPlainLn(run(), "c");
  GotoXY(run(), 1, 10);
  EraseBack(run(), 3);
  EXPECT_EQ(door_.Wire(), "");
  EXPECT_TRUE(run().state().StopDisplay);  // the answer came from the local keyboard
  EXPECT_EQ(Screen(1), "shown");
}

// Actions send their own bytes while the text is being expanded; the parts follow when the
// expansion is done. The empty line buffer at the end shows that the prompt took the fed key.
TEST_F(WireOutputTest, CodeActionsGoOutBeforeTheText) {
  Print(run(), "Hi@GOTOXY:10,5@There");
  EXPECT_EQ(door_.TakeWire(), kEscText + "[5;10HHiThere");
  door_.Feed("x");
  Print(run(), "Hello\x01World");
  EXPECT_EQ(door_.TakeWire(), "Press Enter " + kErase78 + "HelloWorld");
  EXPECT_EQ(door_.line.waiting(), 0u);
}

// A number takes at most two digits, one character is then skipped as the separator, and a number
// that can't be read counts as 0. The closing "@" may be left out: "@GOTOXY:7" gives column 7 and
// row 0.
TEST_F(WireOutputTest, GotoXYCodeArguments) {
  const std::pair<const char*, std::string> cases[] = {
      {"@GOTOXY:3,12@", kEscText + "[12;3H"},
      {"@GOTOXY:x,5@", kEscText + "[5;0H"},  // not a number: 0
      {"@GOTOXY:123,4@",
       kEscText + "[0;12H"},  // "12", "3" skipped as the separator, ",4" no number
      {"@GOTOXY:7", kEscText + "[0;7H"},
  };
  for (const auto& [input, want] : cases) {
    Print(run(), input);
    EXPECT_EQ(door_.TakeWire(), want) << input;
  }
}

// The prompt is printed by a nested Print while the outer text is still being expanded. The outer
// colour stands before @PAUSE@ but is already stored in a part, so it goes out after the prompt is
// erased, and the nested expansion must leave that part as it was.
TEST_F(WireOutputTest, PromptTextsAreExpandedInsideTheOuterExpansion) {
  SetStringEntry(run(), 71, "@X0EPress Enter@X07");
  door_.Feed("x");
  Print(run(), "@X1F@PAUSE@Go");
  EXPECT_EQ(door_.TakeWire(), kEscText + "[1;33;40mPress Enter" + kEscText + "[0;37;40m " +
                                  kErase78 + kEscText + "[1;37;44mGo");
}

// Dropping DTR tells a modem to hang up. The test asks for at least one drop and leaves the number
// open.
TEST_F(WireOutputTest, HangUpCodeDropsTheLine) {
  Print(run(), "@HANGUP@");
  EXPECT_GE(door_.line.dtr_drops(), 1);
}

// Print looks for the carriage return in the text it was given, not in the expansion, so the one
// that @ENTER@ produces completes no captured line and "two" does not reach the file.
TEST_F(WireOutputTest, CompletedLinesAreCaptured) {
  dos::testing::TempDir dir;
  ASSERT_EQ(run().CaptureFile.Create(run().dos, dir / "KORCAP.1"), dos::kOk);
  run().info.SetBool(DoorInfo::kCaptureOn, true);
  Print(run(), "one\r\n");        // a carriage return in the text: captured
  Print(run(), "two@ENTER@");     // CR LF only through a code: not captured
  PrintLn(run(), "three");        // always
  PrintPlain(run(), "four\r\n");  // capture on and a carriage return
  PrintPlain(run(), "five");      // no carriage return
  // The empty line ends the row on which PrintPlain left "five", so it is "five" that gets
  // captured.
  PrintPlainLn(run(), "");        // capture on
  run().CaptureFile.Close();
  // A captured line is the screen row at its full 80 columns, blanks included, then CR LF. s must
  // not be longer than 80, or the unsigned difference wraps.
  auto line = [](const std::string& s) { return s + std::string(80 - s.size(), ' ') + "\r\n"; };
  EXPECT_EQ(dir.Read("KORCAP.1"), line("one") + line("three") + line("four") + line("five"));
}

}  // namespace
}  // namespace kit
