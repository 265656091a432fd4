// The door's drivers on real host lines: a caller who floods, sends garbage, stops
// reading or hangs up must neither hang the door nor lose or invent bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "kit/comm/comm.h"
#include "kit/comm/uart_driver.h"
#include "kit/testing/serial_door.h"
#include "platform/host/line_fd.h"
#include "platform/host/line_test_util.h"
#include "platform/host/telnet_filter.h"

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

// A caller whose side stops reading: once the host cannot take more, each path waits
// its bound once and then drops what it cannot send; the door goes on, the carrier stays.
TEST(DoorOnRealLine, FarEndThatStopsReadingDoesNotHoldTheDoor) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    DoorOnSocket d(kind);
    text::Str block(std::string(255, '#'));
    for (int i = 0; i < 8000; ++i) kit::ComSendText(d.door.run, block);  // 2 MB
    // The door's waits run on the fake clock: what it waited is what it would wait.
    std::uint64_t waited = d.door.clock.elapsed_ms();
    std::uint64_t bound = kind == kUartDriver ? kit::kUartSendWaitMs : pc::fossil::kSendWaitMs;
    EXPECT_GE(waited, bound) << int(kind);
    EXPECT_LE(waited, bound + 100) << int(kind);  // one wait, not one per byte
    EXPECT_TRUE(kit::ComCarrier(d.door.run));
    // The caller reads again: new text gets through.
    std::string backlog = ReadFor(d.s.far(), 64 * 1024 * 1024, 300);
    EXPECT_LT(backlog.size(), 2u * 1024 * 1024);
    kit::ComSendText(d.door.run, "again");
    d.line.Flush();
    std::string tail = ReadFor(d.s.far(), FdLine::kSendLimit + 5, 2000);
    EXPECT_EQ(tail.substr(tail.size() >= 5 ? tail.size() - 5 : 0), "again") << int(kind);
  }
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
