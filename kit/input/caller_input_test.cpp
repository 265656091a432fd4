// Key and line input with a caller on the line: what the caller types and what goes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"

namespace kit {
namespace {

using testing::ExitCodeOf;
using testing::ScreenText;

// The line end the output path sends after a line.
const std::string kLineEnd = "\n\r";

// The members' order matters: the waiter takes the door's clock, so the door must be built first.
// Taking the wire last in the constructor drops what was sent up to then, so each test's TakeWire
// compares just its own output.
struct CallerInput : ::testing::Test {
  CallerInput() {
    door.machine.AttachWaiter(&waiter);
    door.machine.keyboard.AttachSource(&keys);
    testing::GiveTime(door.run, 24 * 3600);
    door.TakeWire();
  }
  kit::testing::SerialDoor door;
  testing::ClockAdvancingWaiter waiter{door.clock, 1000};
  testing::ScriptedKeys keys;
};

// Both keys are there before the first wait, so the order comes from WaitKey looking at the line
// before the keyboard. KeySource tells the prompt code which side a key came from: 2 for the
// caller, 1 for the sysop.
TEST_F(CallerInput, CallersKeyIsServedBeforeTheSysops) {
  keys.Type("s");
  door.Feed("c");
  EXPECT_EQ(WaitKey(door.run), 'c');
  EXPECT_EQ(door.run.state().KeySource, 2);
  EXPECT_EQ(WaitKey(door.run), 's');
  EXPECT_EQ(door.run.state().KeySource, 1);
}

// The echo of the last key is sent before the key wait's first look (the time check), not
// after its first pass.
int flushes_at_first_look = -1;
TEST_F(CallerInput, WhatWasWrittenIsSentBeforeTheWaitLooks) {
  // -1 means no look yet: the hook stores the count on its first call and leaves it alone on later
  // passes.
  flushes_at_first_look = -1;
  door.run.hooks.check_time_left = [](DoorRun& run) {
    auto& line = static_cast<pc::MemoryLine&>(run.machine.serial.line(1));
    if (flushes_at_first_look < 0) flushes_at_first_look = line.flushes();
  };
  PrintPlain(door.run, "x");
  // Counted after the print, so a flush made by PrintPlain itself cannot satisfy the test.
  const int before = door.line.flushes();
  door.Feed("c");
  EXPECT_EQ(WaitKey(door.run), 'c');
  EXPECT_GT(flushes_at_first_look, before);
  EXPECT_EQ(door.TakeWire(), "x");
}

// The look leaves the byte in place, so WaitKey still gets it.
TEST_F(CallerInput, KeyWaitingSeesACallersByte) {
  EXPECT_FALSE(KeyWaiting(door.run));
  door.Feed("c");
  EXPECT_TRUE(KeyWaiting(door.run));
  EXPECT_EQ(WaitKey(door.run), 'c');
}

// A swallowed sequence shows as one 0. The letter typed after it must come back whole, which
// proves that neither too much nor too little was taken.
struct EscCase {
  const char* name;
  std::string typed;
  std::vector<int> keys;  // what successive GetKey calls return
};

class CallerEsc : public CallerInput, public ::testing::WithParamInterface<EscCase> {};

TEST_P(CallerEsc, GetKeySwallowsTheSequence) {
  door.Feed(GetParam().typed);
  std::vector<int> got;
  for (std::size_t i = 0; i < GetParam().keys.size(); ++i) got.push_back(GetKey(door.run));
  EXPECT_EQ(got, GetParam().keys);
}

// In EscBracketAndALetter the first GetKey takes ESC, [ and D and returns 0; the second returns z.
// In EscEsc the second ESC is just the swallowed key and starts no new sequence. The Bel text is
// split in two because \x07a would be read as a single hex escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CallerEsc,
    ::testing::Values(EscCase{"EscAndAnyKey", "\x1bxA", {0, 'A'}},
                      EscCase{"EscBracketAndALetter", "\x1b[Dz", {0, 'z'}},
                      EscCase{"EscBracketAndAnyThird", "\x1b[[q", {0, 'q'}},
                      EscCase{"EscEsc", "\x1b\x1bk", {0, 'k'}},
                      EscCase{"EscBracketEsc", "\x1b[\x1bm", {0, 'm'}},
                      EscCase{"Bel",
                              "\x07"
                              "a",
                              {0, 'a'}},
                      EscCase{"ControlCodesAndDel", "\x01\x7f\x1f", {1, 0x7f, 0x1f}}),
    [](const auto& info) { return info.param.name; });

// The extended key arrives as 0 followed by its scan code, and SwallowKey must read both.
TEST_F(CallerInput, LocalExtendedKeyInsideACallersEscSequenceIsSwallowedWhole) {
  door.Feed("\x1b");
  keys.TypeExtended(0x3E);
  keys.Type("k");
  EXPECT_EQ(GetKey(door.run), 0);
  // The scan code 3Eh (">") never reaches the prompt as a key.
  EXPECT_EQ(GetKey(door.run), 'k');
}

// After 38 x's the position is 39, so y and z are dropped without echo. The backspace therefore
// erases the last x, and Q takes place 38.
TEST_F(CallerInput, InputLineAcceptsThe38thCharacterAndDropsThe39th) {
  door.Feed(std::string(38, 'x') + "yz\bQ\r");
  text::Str line = InputLine(door.run, 38);
  EXPECT_EQ(line.str(), std::string(37, 'x') + "Q");
  EXPECT_EQ(door.TakeWire(), std::string(38, 'x') + "\b \bQ" + kLineEnd);
}

TEST_F(CallerInput, BackspaceAtTheStartSendsNothing) {
  door.Feed("\b\bab\r");
  EXPECT_EQ(InputLine(door.run, 10).str(), "ab");
  EXPECT_EQ(door.TakeWire(), "ab" + kLineEnd);
}

// Only 08h erases; DEL is stored like a letter.
TEST_F(CallerInput, DelAndControlCodesAreTextAndEchoed) {
  door.Feed("\x7f\x01z\x1f\r");
  EXPECT_EQ(InputLine(door.run, 10).str(), "\x7f\x01z\x1f");
  EXPECT_EQ(door.TakeWire(), "\x7f\x01z\x1f" + kLineEnd);
}

TEST_F(CallerInput, EscAndBelAddNothingToTheLine) {
  door.Feed(
      "a\x1b[Ab\x07"
      "c\r");
  EXPECT_EQ(InputLine(door.run, 10).str(), "abc");
  EXPECT_EQ(door.TakeWire(), "abc" + kLineEnd);
}

TEST_F(CallerInput, InputFieldSendsNoLineEnd) {
  door.Feed("n\r");
  EXPECT_EQ(InputField(door.run, 2).str(), "n");
  EXPECT_EQ(door.TakeWire(), "n");
}

TEST_F(CallerInput, LocalOnlyEchoesNothingToTheLine) {
  door.run.info.SetBool(DoorInfo::kLocalOnly, true);
  keys.Type("hi\r");
  EXPECT_EQ(InputLine(door.run, 10).str(), "hi");
  EXPECT_EQ(door.TakeWire(), "");
}

// Without the host check in CallerByteReady, WaitKey would return the buffered a and the run would
// go on.
TEST_F(CallerInput, CallerGoneLeavesWaitingBytesAndEndsAsLostCarrier) {
  door.Feed("abc");
  door.host.caller_gone = true;
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
}

// The carrier drops at the second wait, so the loop must notice it on a later pass, not just on
// entry.
TEST_F(CallerInput, LostCarrierEndsTheWait) {
  waiter.on_wait = [&] {
    if (waiter.waits == 2) door.line.SetCarrier(false);
  };
  EXPECT_EQ(ExitCodeOf([&] { WaitKey(door.run); }), 0);
  EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
}

}  // namespace
}  // namespace kit
