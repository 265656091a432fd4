#include "platform/host/line/line_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/host/line/line_ready_signal.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/host/line/utf8_filter.h"
#include "platform/testing/line_test_util.h"

namespace host {
namespace {

using testing::Drain;
using testing::PumpUntil;
using testing::ReadFor;
using testing::SocketPair;
using testing::WriteAll;

void Send(pc::HostLine& line, std::string_view bytes) {
  for (char c : bytes) line.Transmit(static_cast<std::uint8_t>(c));
  line.Flush();
}

TEST(FdLine, BytesGoBothWaysUnchanged) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  Send(line, all);
  EXPECT_EQ(ReadFor(s.far(), 256), all);
  WriteAll(s.far(), all);
  EXPECT_EQ(Drain(line, 256), all);
  EXPECT_TRUE(line.Carrier());
  EXPECT_TRUE(line.ClearToSend());
}

// The door's input on a line that signals: a socket pair, or a pipe (the socket still
// there for the door's output). `feed` writes what the door reads on `in`.
struct Feed {
  explicit Feed(bool pipe_pair) {
    if (pipe_pair && ::pipe(pipe) != 0) pipe[0] = pipe[1] = -1;
    in = pipe_pair ? pipe[0] : socket.door();
    feed = pipe_pair ? pipe[1] : socket.far();
  }
  ~Feed() {
    for (int fd : pipe)
      if (fd >= 0) close(fd);
  }
  SocketPair socket;
  int pipe[2] = {-1, -1};
  int in = -1, feed = -1;
};

// Waits until the host has signalled input since `before`, at most two seconds.
bool SignalledSince(unsigned before) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (LineReadySignals() == before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return LineReadySignals() != before;
}

// A busy door pumps the line at every port access: it reads only when the host says
// there is something, and then at once.
TEST(FdLine, ReadsOnlyWhenTheHostSignalsInput) {
  for (bool pipe_pair : {false, true}) {
    Feed f(pipe_pair);
    const int in = f.in, feed = f.feed;
    FdLine line(in, pipe_pair ? f.pipe[1] : f.socket.door(), FdLine::Ownership::kBorrowed);
    line.Pump();  // the first pump looks once: nothing
    std::uint64_t settled = line.reads();
    for (int i = 0; i < 10000; ++i) line.Pump();
    EXPECT_EQ(line.reads(), settled) << pipe_pair;
    unsigned before = LineReadySignals();
    WriteAll(feed, "k");
    ASSERT_TRUE(SignalledSince(before)) << pipe_pair;
    line.Pump();
    EXPECT_TRUE(line.ByteWaiting()) << pipe_pair;
    EXPECT_EQ(line.TakeByte(), 'k');
  }
}

// A caller's key is answered before the line is asked again: a short read took what was
// there, and the read that would find an end of file behind it waits for the flush that
// sends the echo. With no flush it still comes within a few entries (a hang-up is seen).
TEST(FdLine, AShortReadAsksAgainOnlyAfterTheEchoIsOut) {
  for (bool pipe_pair : {false, true}) {
    Feed f(pipe_pair);
    const int in = f.in, feed = f.feed;
    FdLine line(in, f.socket.door(), FdLine::Ownership::kBorrowed);
    line.Pump();
    WriteAll(feed, "k");
    ASSERT_TRUE(PumpUntil(line, [&] { return line.ByteWaiting(); }));
    std::uint64_t after_key = line.reads();
    EXPECT_EQ(line.TakeByte(), 'k');
    line.Transmit('k');
    for (int i = 0; i < 8; ++i) line.Pump();
    EXPECT_EQ(line.reads(), after_key) << pipe_pair;
    line.Flush();
    EXPECT_EQ(ReadFor(f.socket.far(), 1), "k");
    line.Pump();
    EXPECT_EQ(line.reads(), after_key + 1) << pipe_pair;
    WriteAll(feed, "j");
    ASSERT_TRUE(PumpUntil(line, [&] { return line.ByteWaiting(); }));
    after_key = line.reads();
    EXPECT_EQ(line.TakeByte(), 'j');
    for (int i = 0; i < FdLine::kPumpsPerDrainCheck; ++i) line.Pump();
    EXPECT_EQ(line.reads(), after_key + 1) << pipe_pair;
  }
}

// What a platform entry does with the line: pump it unless it rests.
void Enter(pc::HostLine& line) {
  if (line.PumpDue()) line.Pump();
}

// A busy door's entries leave an idle line alone until the host signals input; the
// first entry after the signal reads it, and the line stays awake while a byte waits.
TEST(FdLine, IdleLineRestsThroughEntriesUntilTheHostSignals) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  line.Pump();
  EXPECT_FALSE(line.PumpDue());
  unsigned before = LineReadySignals();
  WriteAll(s.far(), "k");
  ASSERT_TRUE(SignalledSince(before));
  Enter(line);
  ASSERT_TRUE(line.ByteWaiting());
  EXPECT_TRUE(line.PumpDue()) << "a byte waiting for the UART keeps the line awake";
  EXPECT_EQ(line.TakeByte(), 'k');
}

// Output waiting for company lets the line rest; a chunk's worth ends the rest and the
// next entry writes it.
TEST(FdLine, AChunkToWriteEndsTheRest) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  line.Transmit('a');
  Enter(line);
  EXPECT_FALSE(line.PumpDue());
  for (std::size_t i = 1; i < FdLine::kReadChunk; ++i) line.Transmit('a');
  Enter(line);
  EXPECT_EQ(line.pending_output(), 0u);
  EXPECT_EQ(ReadFor(s.far(), FdLine::kReadChunk), std::string(FdLine::kReadChunk, 'a'));
}

// Signals that name no input for the line (a FIFO opened for both ways signals every read
// its far end makes): the line must not answer each with a read that finds nothing, and
// input still comes in after they stopped.
TEST(FdLine, SignalsThatNameNoInputStopAndTheLineStillReads) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  line.Pump();
  const std::uint64_t before = line.reads();
  const int signals = 20 * FdLine::kEmptySignalledReads;
  for (int i = 0; i < signals; ++i) {
    raise(SIGIO);
    Enter(line);
  }
  EXPECT_LT(line.reads() - before, static_cast<std::uint64_t>(signals / 4))
      << "a read for nearly every signal";
  WriteAll(s.far(), "k");
  EXPECT_TRUE(PumpUntil(line, [&] { return line.ByteWaiting(); }));
  EXPECT_EQ(line.TakeByte(), 'k');
  line.Send('e');
  line.Flush();
  EXPECT_EQ(ReadFor(s.far(), 1), "e");
}

// Once its signals stopped, a line a busy door enters at every port access reads by the
// clock, not by the entries: at most once for each kQuietReadEvery that passed. The
// idle wait's word that it is readable still reads it at once.
TEST(FdLine, AQuietLineReadsByTheClockWhileTheDoorIsBusy) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  line.Pump();
  for (int i = 0; i < 2 * FdLine::kEmptySignalledReads; ++i) {
    raise(SIGIO);
    Enter(line);
  }
  const std::uint64_t before = line.reads();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 400 * FdLine::kPumpsPerQuietRead; ++i) Enter(line);
  const auto passed = std::chrono::steady_clock::now() - start;
  EXPECT_LE(line.reads() - before,
            static_cast<std::uint64_t>(1 + passed / FdLine::kQuietReadEvery));
  WriteAll(s.far(), "k");
  line.NoteReadable();
  Enter(line);
  ASSERT_TRUE(line.ByteWaiting());
  EXPECT_EQ(line.TakeByte(), 'k');
}

// While the idle wait watches the input the host sends no signal for it. A byte that came
// then is read at the next entry even when the wait did not see it (it came as the wait
// ended); one that comes before the signals are back (with the echo's flush) is read
// after it, and the next byte signals again.
TEST(FdLine, AByteThatCameWhileTheWaitWatchedIsReadAndTheSignalsAreBack) {
  for (bool pipe_pair : {false, true}) {
    Feed f(pipe_pair);
    const int in = f.in, feed = f.feed;
    FdLine line(in, f.socket.door(), FdLine::Ownership::kBorrowed);
    line.Pump();
    EXPECT_FALSE(line.PumpDue());
    line.WatchBegins();
    unsigned before = LineReadySignals();
    WriteAll(feed, "k");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(LineReadySignals(), before) << "a signal while the wait watched " << pipe_pair;
    line.WatchEnds();
    Enter(line);
    ASSERT_TRUE(line.ByteWaiting()) << pipe_pair;
    EXPECT_EQ(line.TakeByte(), 'k');
    WriteAll(feed, "m");
    line.Transmit('k');
    line.Flush();
    EXPECT_EQ(ReadFor(f.socket.far(), 1), "k");
    Enter(line);
    ASSERT_TRUE(line.ByteWaiting()) << pipe_pair;
    EXPECT_EQ(line.TakeByte(), 'm');
    line.Flush();
    before = LineReadySignals();
    WriteAll(feed, "j");
    ASSERT_TRUE(SignalledSince(before)) << pipe_pair;
    Enter(line);
    ASSERT_TRUE(line.ByteWaiting()) << pipe_pair;
    EXPECT_EQ(line.TakeByte(), 'j');
  }
}

// A regular file gives no signal: such a line asks every few pumps, as it always did.
TEST(FdLine, LineOnAFileLooksForItself) {
  char path[] = "/tmp/doorkit-line-file-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  SocketPair s;
  FdLine line(fd, s.door(), FdLine::Ownership::kBorrowed);
  std::uint64_t before = line.reads();
  for (int i = 0; i < 10 * FdLine::kPumpsPerRead; ++i) line.Pump();
  EXPECT_GE(line.reads(), before + 1);
  close(fd);
}

TEST(FdLine, CarrierIsLostWhenTheFarEndClosesAndStaysLost) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  WriteAll(s.far(), "bye");
  s.CloseFar();
  EXPECT_TRUE(PumpUntil(line, [&] { return !line.Carrier(); }));
  EXPECT_FALSE(line.Carrier());
  Send(line, "x");  // dropped, no signal
  EXPECT_TRUE(line.ClearToSend());
  EXPECT_EQ(line.PollDescriptor(), -1);
}

TEST(FdLine, AFailedWriteIsALostCarrierWithoutSigpipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  close(p[0]);  // nobody reads the door's output
  {
    FdLine line(in[0], p[1], FdLine::Ownership::kOwned);
    Send(line, "hello");  // a pipe write to no reader: EPIPE (SIGPIPE is ignored)
    EXPECT_FALSE(line.Carrier());
  }
  close(in[1]);
}

TEST(FdLine, DroppingDtrShutsTheSocketDown) {
  SocketPair s;
  int door = dup(s.door());
  FdLine line(door, door, FdLine::Ownership::kOwned);
  Send(line, "last words");
  line.SetDtr(false);
  EXPECT_FALSE(line.Carrier());
  EXPECT_EQ(ReadFor(s.far(), 100, 500), "last words");  // then end of file
  char c;
  EXPECT_EQ(read(s.far(), &c, 1), 0);
  EXPECT_EQ(fcntl(door, F_GETFD), -1);  // closed
}

TEST(FdLine, BorrowedDescriptorsStayTakenAfterAHangUp) {
  SocketPair s;
  int door = dup(s.door());
  {
    FdLine line(door, door, FdLine::Ownership::kBorrowed);
    line.SetDtr(false);
  }
  EXPECT_GE(fcntl(door, F_GETFD), 0);  // on /dev/null now, the number still the process's
  char c;
  EXPECT_EQ(read(s.far(), &c, 1), 0);  // the caller saw the hang-up
  close(door);
}

// The end of the run: the last bytes out, then the process's copy of the line closed, so a
// caller whose only way to the door was this descriptor sees the end at once; a second
// call finds nothing to do.
TEST(FdLine, LettingGoSendsTheLastBytesAndGivesUpTheDescriptor) {
  for (auto ownership : {FdLine::Ownership::kOwned, FdLine::Ownership::kBorrowed}) {
    SocketPair s;
    int door = dup(s.door());
    const int flags = fcntl(door, F_GETFL);
    int witness = dup(door);  // shares the door's open file: shows its flags after
    close(s.door());
    s.fds[0] = -1;
    {
      FdLine line(door, door, ownership);
      Send(line, "last words");
      line.LetGo();
      line.LetGo();
      EXPECT_FALSE(line.Carrier());
      EXPECT_EQ(fcntl(door, F_GETFD), -1);
      if (ownership == FdLine::Ownership::kBorrowed) {
        EXPECT_EQ(fcntl(witness, F_GETFL), flags) << "the flags are put back before";
      }
      close(witness);
      EXPECT_EQ(ReadFor(s.far(), 100, 500), "last words");
      char c;
      EXPECT_EQ(read(s.far(), &c, 1), 0);
    }
  }
}

TEST(FdLine, BorrowedDescriptorGetsItsFlagsBack) {
  SocketPair s;
  int before = fcntl(s.door(), F_GETFL);
  { FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed); }
  EXPECT_EQ(fcntl(s.door(), F_GETFL), before);
}

TEST(FdLine, FarEndThatStopsReadingDropsClearToSendAndTheLineNeverBlocks) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  std::string chunk(4096, 'z');
  std::size_t sent = 0;
  auto start = std::chrono::steady_clock::now();
  while (line.ClearToSend() && sent < 64 * 1024 * 1024) {
    Send(line, chunk);
    sent += chunk.size();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(line.ClearToSend());
  EXPECT_TRUE(line.Carrier());
  EXPECT_GE(line.pending_output(), FdLine::kSendLimit);
  ReadFor(s.far(), sent, 200);  // the far end reads again: room comes back
  EXPECT_TRUE(PumpUntil(line, [&] { return line.ClearToSend(); }));
}

TEST(FdLine, ClearToSendIsAStatusReadThatWritesNothingToTheHost) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  for (std::size_t i = 0; i < FdLine::kSendLimit; ++i) line.Transmit('q');
  EXPECT_FALSE(line.ClearToSend());
  EXPECT_FALSE(line.ClearToSend());
  EXPECT_EQ(ReadFor(s.far(), 1, 100), "");
  EXPECT_TRUE(PumpUntil(line, [&] { return line.ClearToSend(); }));
  EXPECT_EQ(ReadFor(s.far(), 1).substr(0, 1), "q");
}

// The devices read the status lines as latched loads and send through the line's room:
// what they see and what reaches the wire must be what the line's own calls give.
void ExpectLatchedAsAsked(pc::HostLine& line, const char* when) {
  EXPECT_EQ(line.StatusCts(), line.ClearToSend()) << when;
  EXPECT_EQ(line.StatusCarrier(), line.Carrier()) << when;
  EXPECT_FALSE(line.StatusRing()) << when;
}

TEST(FdLine, LatchedStatusFollowsTheLine) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  ExpectLatchedAsAsked(line, "at the start");
  EXPECT_TRUE(line.StatusCts());
  for (std::size_t i = 0; i < FdLine::kSendLimit; ++i) line.Send('q');
  ExpectLatchedAsAsked(line, "full");
  EXPECT_FALSE(line.StatusCts());
  EXPECT_TRUE(PumpUntil(line, [&] { return line.StatusCts(); }));
  ExpectLatchedAsAsked(line, "room again");
  ReadFor(s.far(), FdLine::kSendLimit, 200);
  s.CloseFar();
  EXPECT_TRUE(PumpUntil(line, [&] { return !line.StatusCarrier(); }));
  ExpectLatchedAsAsked(line, "the far end gone");
  EXPECT_TRUE(line.StatusCts()) << "bytes for a gone caller go nowhere, at once";
}

// Bytes sent into the room keep the flush and chunk rules: the first byte waits for
// company and lets the line rest, the byte that fills a chunk wakes the next entry.
TEST(FdLine, BytesSentIntoTheRoomKeepTheChunkRule) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  line.Send('a');
  Enter(line);
  EXPECT_FALSE(line.PumpDue());
  for (std::size_t i = 1; i < FdLine::kReadChunk - 1; ++i) line.Send('a');
  EXPECT_FALSE(line.PumpDue()) << "one byte short of a chunk";
  line.Send('b');
  Enter(line);
  EXPECT_EQ(line.pending_output(), 0u);
  EXPECT_EQ(ReadFor(s.far(), FdLine::kReadChunk), std::string(FdLine::kReadChunk - 1, 'a') + "b");
}

TEST(FdLine, BytesSentOnAFilteredLineGoThroughItsFilters) {
  SocketPair s;
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<TelnetFilter>());
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed, std::move(filters));
  ReadFor(s.far(), 6);
  for (char c : std::string("a\xFF\xFF")) line.Send(static_cast<std::uint8_t>(c));
  line.Flush();
  EXPECT_EQ(ReadFor(s.far(), 5), "a\xFF\xFF\xFF\xFF");
}

TEST(FdLine, TelnetLineGreetsAnswersAndFiltersBothWays) {
  SocketPair s;
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<Utf8Filter>());
  filters.push_back(std::make_unique<TelnetFilter>());
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed, std::move(filters));
  EXPECT_EQ(ReadFor(s.far(), 6), "\xFF\xFB\x01\xFF\xFB\x03");
  WriteAll(s.far(), std::string("\xFF\xFD\x00"
                                "a\r\n\xC3\xBC",
                                8));  // DO BINARY, a CR LF ü
  EXPECT_EQ(Drain(line, 3), "a\r\x81");
  line.Flush();
  EXPECT_EQ(ReadFor(s.far(), 3), std::string("\xFF\xFB\x00", 3));
  Send(line, "\xFF\xC4");  // cp437 FFh (no-break space) and a line character
  EXPECT_EQ(ReadFor(s.far(), 5), "\xC2\xA0\xE2\x94\x80");
}

TEST(FdLine, TelnetDoublesAByte255ThatReachesTheWire) {
  SocketPair s;
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<TelnetFilter>());
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed, std::move(filters));
  ReadFor(s.far(), 6);
  Send(line, "\xFF");
  EXPECT_EQ(ReadFor(s.far(), 2), "\xFF\xFF");
}

}  // namespace
}  // namespace host
