// The door's drivers on real host lines: a caller who floods, sends garbage, stops
// reading or hangs up must neither hang the door nor lose or invent bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "kit/comm/comm.h"
#include "kit/comm/send_hold.h"
#include "kit/comm/uart_driver.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/host/line/line_fd.h"
#include "platform/host/line/line_ready_signal.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/testing/line_test_util.h"

namespace host {
namespace {

using kit::testing::kFossilDriver;
using kit::testing::kUartDriver;
using kit::testing::SerialDoor;
using kit::testing::SerialDoorOptions;
using testing::ReadFor;
using testing::SocketPair;
using testing::WriteAll;

struct DoorOnSocket {
  explicit DoorOnSocket(std::uint8_t kind, std::vector<std::unique_ptr<LineFilter>> filters = {})
      : line(s.door(), s.door(), FdLine::Ownership::kBorrowed, std::move(filters)),
        door(SerialDoorOptions{.driver_kind = kind, .speed = 38400, .open = false}) {
    door.machine.serial.AttachLine(1, &line);
    kit::OpenComm(door.run);
  }
  // Reads until `want` bytes came, the carrier went, or no byte came for `stall_ms` of
  // real time. Judged on progress, not on a deadline: a slow build (sanitizers, a loaded
  // machine) takes longer but still gets every byte.
  std::string Receive(std::size_t want, int stall_ms = 5000) {
    std::string got;
    using Clock = std::chrono::steady_clock;
    auto since = Clock::now();
    std::size_t seen = 0;  // bytes when `since` was taken
    while (got.size() < want) {
      if (kit::ComCharReady(door.run)) {
        got.push_back(static_cast<char>(kit::ComReadChar(door.run)));
        continue;
      }
      if (!kit::ComCarrier(door.run)) break;
      auto now = Clock::now();
      if (got.size() != seen) {
        since = now;
        seen = got.size();
      } else if (now - since >= std::chrono::milliseconds(stall_ms)) {
        break;
      }
    }
    return got;
  }
  SocketPair s;
  FdLine line;
  SerialDoor door;
};

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(DoorOnRealLine, TenMegabyteFloodArrivesWholeOnBothPaths) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    std::string flood = RandomBytes(10 * 1024 * 1024, kind);
    std::string want;
    for (char c : flood) {
      // The UART driver's handler takes XON and XOFF out of the input.
      if (kind == kUartDriver && (c == '\x11' || c == '\x13')) continue;
      want.push_back(c);
    }
    std::atomic<bool> sent{false};
    std::thread caller([&] {
      WriteAll(d.s.far(), flood);
      sent = true;
    });
    std::string got = d.Receive(want.size());
    // A door that fell behind (a slow build) must not leave the caller's thread blocked in
    // its write: take what is left off the socket so the thread ends and the test fails.
    while (!sent) ReadFor(d.s.door(), 1 << 20, 50);
    caller.join();
    EXPECT_EQ(got.size(), want.size()) << int(kind);
    EXPECT_TRUE(got == want) << int(kind);
    EXPECT_TRUE(kit::ComCarrier(d.door.run));
  }
}

// Random bytes with IAC sequences, sent in pieces that cut them anywhere: the door gets
// exactly what the filter makes of the whole stream, and answers never flood the wire.
TEST(DoorOnRealLine, RandomTelnetGarbageCutAnywhere) {
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<TelnetFilter>());
  DoorOnSocket d(kFossilDriver, std::move(filters));
  std::mt19937 rng(99);
  std::string garbage;
  for (int i = 0; i < 200000; ++i) {
    int pick = static_cast<int>(rng() % 8);
    garbage.push_back(static_cast<char>(pick == 0 ? 0xFF : pick == 1 ? 0xF0 + rng() % 16 : rng()));
  }
  // The door's filter greets first: the reference starts from the same options.
  TelnetFilter reference;
  std::string want, answers;
  reference.Greeting(answers);
  reference.FromWire(garbage, want, answers);
  std::thread caller([&] {
    for (std::size_t i = 0; i < garbage.size();) {
      std::size_t len = 1 + rng() % 5;
      WriteAll(d.s.far(), std::string_view(garbage).substr(i, len));
      i += len;
    }
  });
  std::string got = d.Receive(want.size());
  caller.join();
  // The line reads the commands after the last data byte too, and its answers go out while
  // the far end reads them: a socket holds only so many small writes.
  std::string replies;
  for (int idle = 0; replies.size() < answers.size() && idle < 100;) {
    d.line.Pump();
    d.line.Flush();
    std::string more = ReadFor(d.s.far(), answers.size() - replies.size(), 20);
    idle = more.empty() ? idle + 1 : 0;
    replies += more;
  }
  EXPECT_TRUE(got == want);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(replies == answers);  // the greeting and one answer per state change
  EXPECT_EQ(replies.size(), answers.size());
}

// 2 MB of numbered lines: a byte lost or doubled anywhere shows.
std::string NumberedText(std::size_t size) {
  std::string text;
  for (int n = 0; text.size() < size; ++n) text += "line " + std::to_string(n) + " ####\r\n";
  return text;
}

void SendInTexts(kit::DoorRun& run, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += text::Str::kCapacity)
    kit::ComSendText(run, text::Str(text.substr(i, text::Str::kCapacity)));
}

// A caller who stops reading in the middle of a 2 MB display for 5 s (of the door's
// clock) holds the door's output: afterwards every byte arrives, and the prompt after it.
TEST(DoorOnRealLine, CallerWhoPausesReadingReceivesEveryByteAndThePrompt) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    const std::string want = NumberedText(2 * 1024 * 1024) + "Press Enter";
    std::atomic<std::uint64_t> held_ms{0};
    // The hold's passes sleep a little real time too, so the caller's thread, not the
    // fake clock's speed, decides how long the pause lasts.
    d.door.run.line_hold.watch = [&] {
      held_ms = d.door.clock.elapsed_ms();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    std::string got;
    std::atomic<bool> caller_done{false};
    std::thread caller([&] {
      got = ReadFor(d.s.far(), 1024 * 1024, 20000);
      while (held_ms < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      got += ReadFor(d.s.far(), want.size() - got.size(), 30000);
      caller_done = true;
    });
    SendInTexts(d.door.run, want);
    // What the socket did not take yet waits for the caller, who may still be reading the
    // last megabyte on a busy machine: the door goes on flushing, as its end's flush waits.
    while (!caller_done) {
      d.line.Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    caller.join();
    EXPECT_GE(held_ms, 5000u) << int(kind);
    EXPECT_LT(held_ms, 60000u) << int(kind);
    EXPECT_EQ(got.size(), want.size()) << int(kind);
    EXPECT_TRUE(got == want) << int(kind);
    EXPECT_TRUE(kit::ComCarrier(d.door.run)) << int(kind);
  }
}

// A caller who never reads again holds the door for the inactivity limit (five changes
// of the clock minute: between four and five minutes); the line then counts as lost, so
// the watch's lost-carrier path ends the run, and nothing more waits for it. Until then
// nothing was dropped: what the far end holds is the start of what was sent.
TEST(DoorOnRealLine, CallerWhoNeverReadsAgainIsLostAfterTheInactivityLimit) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    kit::testing::GiveTime(d.door.run, 3600);
    const std::string text = NumberedText(8 * 1024 * 1024);
    SendInTexts(d.door.run, text);
    std::uint64_t waited = d.door.clock.elapsed_ms();
    EXPECT_GE(waited, 4u * 60 * 1000) << int(kind);
    EXPECT_LE(waited, 5u * 60 * 1000 + 1000) << int(kind);
    EXPECT_FALSE(kit::ComCarrier(d.door.run)) << int(kind);
    EXPECT_TRUE(kit::CallerLost(d.door.run)) << int(kind);
    kit::ComSendText(d.door.run, "more");
    EXPECT_EQ(d.door.clock.elapsed_ms(), waited) << int(kind);
    std::string arrived = ReadFor(d.s.far(), text.size(), 1000);
    EXPECT_GT(arrived.size(), 0u);
    EXPECT_TRUE(text.compare(0, arrived.size(), arrived) == 0) << int(kind);
  }
}

// The caller's XOFF that arrives while the door sends, with no wait or delay in which the
// line would be read anyway, holds the UART path at once: the host signals the byte.
TEST(DoorOnRealLine, XoffArrivingMidSendHoldsTheUartPath) {
  DoorOnSocket d(kUartDriver);
  kit::testing::GiveTime(d.door.run, 3600);
  text::Str block(std::string(255, '#'));
  kit::ComSendText(d.door.run, block);  // the line has looked: nothing came
  unsigned signals = LineReadySignals();
  WriteAll(d.s.far(), "\x13");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (LineReadySignals() == signals && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kit::ComSendText(d.door.run, "after");
  // Held on the fake clock from the first byte: no XON comes, so the hold lasts the
  // inactivity limit and the line then counts as lost.
  EXPECT_GE(d.door.clock.elapsed_ms(), kit::kInactivityMinutes * 60000u - 60000u);
  EXPECT_FALSE(kit::ComCarrier(d.door.run));
}

TEST(DoorOnRealLine, CallerWhoHangsUpMidSendEndsTheCarrierAndTheSend) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    d.s.CloseFar();
    text::Str block(std::string(255, '#'));
    for (int i = 0; i < 4000; ++i) kit::ComSendText(d.door.run, block);
    EXPECT_FALSE(kit::ComCarrier(d.door.run)) << int(kind);
    EXPECT_EQ(d.door.clock.elapsed_ms(), 0u) << int(kind);
  }
}

TEST(DoorOnRealLine, FlushInputDiscardsWhatTheHostAlreadyHolds) {
  DoorOnSocket d(kFossilDriver);
  WriteAll(d.s.far(), std::string(150 * 1024, 'j'));
  kit::ComFlushInput(d.door.run);
  EXPECT_FALSE(kit::ComCharReady(d.door.run));
  WriteAll(d.s.far(), "k");
  EXPECT_EQ(d.Receive(1, 2000), "k");
}

TEST(DoorOnRealLine, SocketRecordsTheSettingsTheDoorProgrammed) {
  DoorOnSocket uart(kUartDriver);
  EXPECT_EQ(uart.line.framing(), (pc::LineFraming{38400, 8, 'N', 1}));
  DoorOnSocket fossil(kFossilDriver);
  EXPECT_EQ(fossil.line.framing(), (pc::LineFraming{0, 8, 'N', 1}));  // above 9600: code 00h
}

TEST(DoorOnRealLine, HangUpClosesTheCallersConnection) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    kit::ComSendLine(d.door.run, "Bye");
    kit::ComHangUp(d.door.run);
    std::string got = ReadFor(d.s.far(), 100, 1000);
    EXPECT_EQ(got, kind == kUartDriver ? "Bye\n\r" : "Bye\r\n");
    char c;
    EXPECT_EQ(read(d.s.far(), &c, 1), 0);
    EXPECT_FALSE(kit::ComCarrier(d.door.run));
  }
}

}  // namespace
}  // namespace host
