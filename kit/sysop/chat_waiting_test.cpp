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
#include "kit/testing/wait_testing.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using testing::ChatBoard;

using text::kEsc;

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

// A chat in which nobody types still keeps the watch: the caller's time running out, a
// hang-up or a signal ends the run from inside it, through the door's closing path.
TEST_P(ChatIdle, QuietChatEndsWhenTheCallersTimeRunsOutOrTheCallerGoes) {
  struct Fault {
    const char* name;
    std::function<void(testing::SerialDoor&, bool& gone)> at_third_wait;
    const char* reason;
  };
  const Fault faults[] = {
      {"time runs out", [](testing::SerialDoor& d, bool&) { d.run.state().SecondsAllowed = 0; },
       "Usertime expired"},
      {"carrier lost", [](testing::SerialDoor& d, bool&) { d.line.SetCarrier(false); },
       "Lost carrier"},
      {"SIGTERM", [](testing::SerialDoor&, bool& gone) { gone = true; }, "Lost carrier"},
  };
  for (const Fault& f : faults) {
    testing::SerialDoor door;
    ChatBoard board{door};
    testing::ClockAdvancingWaiter waiter{door.clock, 1000};
    EscAfterManyPolls guard;  // a chat that never notices ends here instead
    bool gone = false;
    door.run.host.caller_gone = [&] { return gone; };
    waiter.on_wait = [&] {
      if (waiter.waits == 3) f.at_third_wait(door, gone);
    };
    door.machine.AttachWaiter(&waiter);
    door.machine.keyboard.AttachSource(&guard);
    std::optional<int> code = testing::ExitCodeOf([&] { GetParam().chat(door.run); });
    EXPECT_EQ(code, 0) << f.name;
    EXPECT_LE(waiter.waits, 4) << f.name;
    EXPECT_NE(testing::ScreenText(door.machine).find(f.reason), std::string::npos) << f.name;
    door.machine.keyboard.AttachSource(nullptr);
    door.machine.AttachWaiter(nullptr);
  }
}

}  // namespace
}  // namespace kit
