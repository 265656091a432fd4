// The chats on a line: a pass that finds no key waits on the host's inputs (which return
// at once when a key or byte comes) instead of spinning.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "kit/sysop/chat.h"
#include "kit/testing/chat_test_support.h"
#include "kit/testing/serial_door.h"

namespace kit {
namespace {

using testing::ChatBoard;

constexpr std::uint8_t kEsc = 27;

// The host's idle wait: counts the waits; the sysop presses ESC at the first one.
struct EscAtFirstWait : pc::IdleWaiter {
  explicit EscAtFirstWait(pc::BiosKeyboard& keyboard) : keyboard(keyboard) {}
  bool WaitForInput(int) override {
    if (waits++ == 0) keyboard.Push(kEsc, 0x01);
    return false;
  }
  pc::BiosKeyboard& keyboard;
  int waits = 0;
};

// Ends a chat that never waits: ESC after many polls of the keyboard.
struct EscAfterManyPolls : pc::KeySource {
  std::optional<std::uint8_t> NextByte() override {
    if (++polls == kPolls) return kEsc;
    return std::nullopt;
  }
  static constexpr int kPolls = 200000;
  int polls = 0;
};

struct ChatCase {
  const char* name;
  std::function<void(DoorRun&)> chat;
};
void PrintTo(const ChatCase& c, std::ostream* os) {
  *os << c.name;
}

class ChatIdle : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatIdle, WaitsOnTheHostWhenNeitherSideTypes) {
  testing::SerialDoor door;
  ChatBoard board{door};
  EscAtFirstWait waiter{door.machine.keyboard};
  EscAfterManyPolls guard;
  door.machine.AttachWaiter(&waiter);
  door.machine.keyboard.AttachSource(&guard);
  GetParam().chat(door.run);
  door.machine.keyboard.AttachSource(nullptr);
  door.machine.AttachWaiter(nullptr);
  EXPECT_GE(waiter.waits, 1) << "the chat polled without ever waiting";
}

INSTANTIATE_TEST_SUITE_P(Chats, ChatIdle,
                         ::testing::Values(ChatCase{"LineChat", [](DoorRun& r) { LineChat(r, 1); }},
                                           ChatCase{"SplitChat", [](DoorRun& r) { SplitChat(r); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
