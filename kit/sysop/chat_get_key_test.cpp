#include <gtest/gtest.h>

#include "kit/comm/comm.h"
#include "kit/sysop/chat.h"
#include "kit/testing/chat_test_support.h"
#include "kit/testing/serial_door.h"

namespace kit {
namespace {

using testing::ChatBoard;

class ChatGetKeyTest : public ::testing::Test {
 protected:
  testing::TestDoor door;
  ChatBoard board{door};
};

TEST_F(ChatGetKeyTest, PlainLocalKeyComesBackUnchanged) {
  door.run.state().LineCounter = 9;
  door.machine.keyboard.Push('q', 0x10);
  EXPECT_EQ(ChatGetKey(door.run), 'q');
  EXPECT_EQ(door.run.state().LineCounter, 1);
  EXPECT_EQ(door.run.state().KeySource, 1);
}

TEST_F(ChatGetKeyTest, LocalEscComesBackAsEsc) {
  door.machine.keyboard.Push(27, 0x01);
  EXPECT_EQ(ChatGetKey(door.run), 27);
}

TEST_F(ChatGetKeyTest, LocalF1GivesEsc) {
  door.machine.keyboard.Push(0, testing::kF1);
  EXPECT_EQ(ChatGetKey(door.run), 27);
  EXPECT_EQ(door.machine.keyboard.buffered(), 0u);  // the scan code was taken too
}

TEST_F(ChatGetKeyTest, OtherExtendedKeysGiveZero) {
  for (std::uint8_t scan : {testing::kF2, testing::kF3, testing::kF7, testing::kUp,
                            std::uint8_t{0x14}, std::uint8_t{0x01}}) {
    door.machine.keyboard.Push(0, scan);
    EXPECT_EQ(ChatGetKey(door.run), 0) << "scan " << int(scan);
    // A scan code left behind would be read as a plain key in the next round.
    EXPECT_EQ(door.machine.keyboard.buffered(), 0u);
  }
}

// Alt-] has the scan code 27: it must not read as the ESC that ends the chat.
TEST_F(ChatGetKeyTest, AnExtendedKeyWhoseScanCodeIsEscGivesZero) {
  door.machine.keyboard.Push(0, 0x1B);
  EXPECT_EQ(ChatGetKey(door.run), 0);
  EXPECT_EQ(door.machine.keyboard.buffered(), 0u);
}

TEST_F(ChatGetKeyTest, HandsExtendedKeysToTheChatColumnOfTheSysopKeys) {
  bool flag_s = door.run.info.FlagS();
  bool available = door.run.info.SysopAvailableFlag();
  door.machine.keyboard.Push(0, testing::kAltS);  // acts only in a chat
  door.machine.keyboard.Push(0, testing::kF7);    // acts only at a prompt
  door.machine.keyboard.Push(0, testing::kPgUp);
  // One call for each key pushed: Alt-S flips its flag, F7 leaves the availability flag alone, and
  // PgUp adds 300 seconds to the 3600 allowed.
  EXPECT_EQ(ChatGetKey(door.run), 0);
  EXPECT_EQ(ChatGetKey(door.run), 0);
  EXPECT_EQ(ChatGetKey(door.run), 0);
  EXPECT_EQ(door.run.info.FlagS(), !flag_s);
  EXPECT_EQ(door.run.info.SysopAvailableFlag(), available);
  EXPECT_EQ(door.run.state().SecondsAllowed, 3600 + 300);
}

TEST(ChatGetKeyCaller, CallersKeysComeBackUnchanged) {
  testing::SerialDoor door;
  ChatBoard board{door};
  // The length is given because a plain C string would stop at the 0 byte.
  door.Feed(std::string("x\x1b\0", 3));
  EXPECT_EQ(ChatGetKey(door.run), 'x');
  EXPECT_EQ(door.run.state().KeySource, 2);
  EXPECT_EQ(ChatGetKey(door.run), 27);
  // The caller's 0 is no extended key: nothing is read from the keyboard for it.
  door.machine.keyboard.Push(0, testing::kF1);
  door.Feed(std::string("\0", 1));
  EXPECT_EQ(ChatGetKey(door.run), 27);  // the sysop's F1 waits: it comes first
  EXPECT_EQ(door.run.state().KeySource, 1);
  EXPECT_EQ(ChatGetKey(door.run), 0);
  EXPECT_EQ(door.run.state().KeySource, 2);
  EXPECT_EQ(door.machine.keyboard.buffered(), 0u);
}

TEST(ChatGetKeyCaller, TakesTheSysopsWaitingKeyBeforeTheCallersBytes) {
  testing::SerialDoor door;
  ChatBoard board{door};
  door.Feed("ab");
  door.machine.keyboard.Push('x', 0x2D);
  EXPECT_EQ(ChatGetKey(door.run), 'x');
  EXPECT_EQ(door.run.state().KeySource, 1);
  // The caller's bytes are still there, in order.
  ASSERT_TRUE(ComCharReady(door.run));
  // Reading the line directly shows that the sysop's key neither used up nor replaced the caller's
  // first byte.
  EXPECT_EQ(ComReadChar(door.run), 'a');
}

}  // namespace
}  // namespace kit
