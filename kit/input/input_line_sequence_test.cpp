// A line being typed loses a caller's key sequence whole: no tail of Home, F1 or a typed
// colour sequence lands in the text or its echo.
#include <gtest/gtest.h>

#include <string>

#include "kit/input/input.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"

namespace kit {
namespace {

struct LineCase {
  const char* name;
  std::string typed;
  std::string line;
};

struct InputLineSequences : ::testing::TestWithParam<LineCase> {
  InputLineSequences() {
    // The waiter has to be attached before the test reads, because the clock moves only when a
    // wait advances it, 10 ms at a time here.
    door.machine.AttachWaiter(&waiter);
    testing::GiveTime(door.run, 24 * 3600);
    // What setting up the door sent is taken off the wire here, so the tests below can compare the
    // wire with the echo alone.
    door.TakeWire();
  }
  testing::SerialDoor door;
  testing::ClockAdvancingWaiter waiter{door.clock, 10};
};

TEST_P(InputLineSequences, NoTailOfASequenceIsTyped) {
  door.Feed(GetParam().typed);
  EXPECT_EQ(InputLine(door.run, 40).str(), GetParam().line);
  // The whole wire is compared, so even a sequence byte echoed and later erased would fail; the
  // line end goes out as LF, then CR.
  EXPECT_EQ(door.TakeWire(), GetParam().line + "\n\r");
}

// A field ends without sending a line end, so its wire must equal the text exactly.
TEST_P(InputLineSequences, NorInAField) {
  door.Feed(GetParam().typed);
  EXPECT_EQ(InputField(door.run, 40).str(), GetParam().line);
  EXPECT_EQ(door.TakeWire(), GetParam().line);
}

// In the last case ESC [ 1 is still open when Enter arrives; the tail is dropped but Enter still
// counts, giving "ab" and leaving "zz" unread. In EscEscBeginsANewSequence the second ESC opens
// ESC [ 4 ~, which is swallowed whole, so only "a" and "b" remain.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputLineSequences,
    ::testing::Values(LineCase{"HomeEndDelPgUpIns", "a\x1b[1~b\x1b[4~c\x1b[3~d\x1b[5~e\x1b[2~f\r",
                               "abcdef"},
                      LineCase{"F1Ss3", "x\x1bOPy\r", "xy"},
                      LineCase{"F5Tilde", "x\x1b[15~y\r", "xy"},
                      LineCase{"ColourTypedAsText", "red \x1b[31mhot\r", "red hot"},
                      LineCase{"PrivateSequence", "a\x1b[?25hb\r", "ab"},
                      LineCase{"ModifiedArrow", "a\x1b[1;5Cb\r", "ab"},
                      LineCase{"EscAndAKeyAsBefore", "a\x1bxb\r", "ab"},
                      LineCase{"EscEscBeginsANewSequence", "a\x1b\x1b[4~b\r", "ab"},
                      LineCase{"EnterInsideASequenceEndsTheLine", "ab\x1b[1\rzz", "ab"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kit
