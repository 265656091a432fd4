#include "platform/host/machine/idle_wait_poll.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace host {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fd, O_NONBLOCK), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
  void Put(const char* s) { EXPECT_GT(write(fd[1], s, 1), 0); }
  void CloseWriter() {
    close(fd[1]);
    fd[1] = -1;
  }
  int fd[2] = {-1, -1};
};

double ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

TEST(PollWaiter, ReadableInputEndsTheWaitAndIsTaken) {
  Pipe keys, line;
  int taken = 0;
  PollWaiter w;
  w.AddInput({keys.fd[0],
              [&] {
                char b;
                while (read(keys.fd[0], &b, 1) == 1) ++taken;
              },
              nullptr});
  w.SetLines([&] { return std::vector<int>{line.fd[0]}; });
  keys.Put("k");
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_LT(ElapsedMs(start), 5000);
  EXPECT_EQ(taken, 1);
  line.Put("x");  // a caller's byte ends the wait too; the line reads it itself
  EXPECT_TRUE(w.WaitForInput(10000));
}

// Each input that had nothing when the wait ended hears so; the one that woke it does not.
TEST(PollWaiter, QuietInputsHearTheWaitFoundNothing) {
  Pipe keys, other;
  int keys_quiet = 0, other_quiet = 0;
  PollWaiter w;
  w.AddInput({keys.fd[0], nullptr, nullptr}, [&] { ++keys_quiet; });
  w.AddInput({other.fd[0], nullptr, nullptr}, [&] { ++other_quiet; });
  EXPECT_FALSE(w.WaitForInput(1));
  EXPECT_EQ(keys_quiet, 1);
  EXPECT_EQ(other_quiet, 1);
  other.Put("x");
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_EQ(keys_quiet, 2);
  EXPECT_EQ(other_quiet, 1);
}

TEST(PollWaiter, NothingReadyWaitsOutTheTimeout) {
  Pipe keys;
  int before = 0;
  PollWaiter w;
  w.AddInput({keys.fd[0], nullptr, nullptr});
  w.SetBeforeWait([&] { ++before; });
  EXPECT_FALSE(w.WaitForInput(1));
  EXPECT_EQ(before, 1);
}

TEST(PollWaiter, DueInputShortensTheWait) {
  Pipe keys;
  PollWaiter w;
  w.AddInput({keys.fd[0], nullptr, [] { return std::optional<double>(0); }});
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.WaitForInput(10000));
  EXPECT_LT(ElapsedMs(start), 5000);
}

TEST(PollWaiter, ReadyNowReturnsWithoutPolling) {
  PollWaiter w;
  w.SetReadyNow([] { return true; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_LT(ElapsedMs(start), 5000);
}

TEST(PollWaiter, HungUpLineIsLeftOutSoTheWaitDoesNotSpin) {
  Pipe line;
  line.CloseWriter();
  PollWaiter w;
  w.SetLines([&] { return std::vector<int>{line.fd[0]}; });
  EXPECT_TRUE(w.WaitForInput(10000));  // the hang-up is news once
  EXPECT_FALSE(w.WaitForInput(1));     // then the wait blocks again
}

// A line as the wait sees it: its descriptors and when it must be looked at.
struct WatchedLine : pc::NullLine {
  int PollDescriptor() const override { return in_fd; }
  int HeldOutputDescriptor() const override { return held_fd; }
  void NoteReadable() override { ++readable; }
  double LookDueInMs() override { return look_ms; }
  int in_fd = -1;
  int held_fd = -1;
  double look_ms = -1;
  int readable = 0;
};

// The same, counting the watches the wait says begin and end.
struct CountedLine : WatchedLine {
  void NoteReadable() override {
    EXPECT_EQ(begins, ends) << "told to read before the watch ended";
    ++readable;
  }
  void WatchBegins() override { ++begins; }
  void WatchEnds() override { ++ends; }
  int begins = 0, ends = 0;
};

// Each wait that watches a line's input says when it begins and ends, whatever it found;
// a line it does not watch (no descriptor, or hung up) hears neither.
TEST(PollWaiter, AWatchedLineHearsTheWatchBeginAndEnd) {
  Pipe wire, gone;
  gone.CloseWriter();
  CountedLine line, none, hung;
  line.in_fd = wire.fd[0];
  hung.in_fd = gone.fd[0];
  PollWaiter w;
  w.SetHostLines([&] { return std::vector<pc::HostLine*>{&line, &none, &hung}; });
  EXPECT_TRUE(w.WaitForInput(10000));  // the hang-up
  EXPECT_EQ(line.begins, 1);
  EXPECT_EQ(line.ends, 1);
  EXPECT_FALSE(w.WaitForInput(1));
  EXPECT_EQ(line.begins, 2);
  EXPECT_EQ(line.ends, 2);
  wire.Put("x");
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_EQ(line.ends, 3);
  EXPECT_EQ(line.readable, 1);
  EXPECT_EQ(none.begins + none.ends, 0);
  EXPECT_EQ(hung.begins, 1) << "watched once, until it hung up";
  EXPECT_EQ(hung.ends, 1);
}

TEST(PollWaiter, ReadableLineIsToldToRead) {
  Pipe wire;
  WatchedLine line;
  line.in_fd = wire.fd[0];
  PollWaiter w;
  w.SetHostLines([&] { return std::vector<pc::HostLine*>{&line}; });
  EXPECT_FALSE(w.WaitForInput(1));
  EXPECT_EQ(line.readable, 0);
  wire.Put("x");
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_EQ(line.readable, 1);
}

TEST(PollWaiter, HeldOutputEndsTheWaitWhenItCanMove) {
  Pipe wire;
  WatchedLine line;
  line.held_fd = wire.fd[1];  // an empty pipe takes bytes at once
  PollWaiter w;
  w.SetHostLines([&] { return std::vector<pc::HostLine*>{&line}; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(w.WaitForInput(10000));
  EXPECT_LT(ElapsedMs(start), 5000);
  EXPECT_EQ(line.readable, 0);
}

TEST(PollWaiter, LineThatMustBeLookedAtShortensTheWait) {
  Pipe wire;
  WatchedLine line;
  line.in_fd = wire.fd[0];
  line.look_ms = 20;
  PollWaiter w;
  w.SetHostLines([&] { return std::vector<pc::HostLine*>{&line}; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(w.WaitForInput(10000));
  EXPECT_GE(ElapsedMs(start), 19);
  EXPECT_LT(ElapsedMs(start), 5000);
}

}  // namespace
}  // namespace host
