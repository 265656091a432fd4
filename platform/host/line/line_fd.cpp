#include "platform/host/line/line_fd.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/host/line/line_ready_signal.h"

namespace host {
namespace {

// The descriptor's file type, or 0 when it cannot be looked at.
unsigned FileType(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_mode : 0;
}

int MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

bool Transient(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// A borrowed descriptor the door is done with: the process's copy no longer holds the far
// end's connection, and a standard number is not left free for the next open.
void GiveUp(int fd) {
  if (fd < 0) return;
  if (fd > STDERR_FILENO) {
    close(fd);
    return;
  }
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return;
  dup2(null_fd, fd);
  close(null_fd);
}

}  // namespace

FdLine::FdLine(int in_fd, int out_fd, Ownership ownership,
               std::vector<std::unique_ptr<LineFilter>> filters)
    : in_fd_(in_fd), out_fd_(out_fd), ownership_(ownership), filters_(std::move(filters)) {
  const unsigned in_type = FileType(in_fd_);
  in_socket_ = S_ISSOCK(in_type);
  out_socket_ = out_fd_ == in_fd_ ? in_socket_ : S_ISSOCK(FileType(out_fd_));
  // A pipe or terminal write to a gone reader must fail, not kill the process.
  if (!out_socket_) signal(SIGPIPE, SIG_IGN);
  in_flags_ = MakeNonBlocking(in_fd_);
  out_flags_ = out_fd_ == in_fd_ ? in_flags_ : MakeNonBlocking(out_fd_);
  // The input's type and flags as just found and set: no second look at either.
  signalled_ = in_flags_ >= 0 && SignalWhenReadable(in_fd_, in_type, in_flags_ | O_NONBLOCK);
  if (signalled_ && in_flags_ >= 0) signal_flags_ = in_flags_ | O_NONBLOCK | O_ASYNC;
  std::string greeting;
  for (std::size_t i = filters_.size(); i-- > 0;) {
    std::string own;
    filters_[i]->Greeting(own);
    greeting += own;
  }
  tx_ += greeting;
  if (!tx_.empty()) WriteOut();
  Relatch();
}

// The status lines and the send room follow every change to the connection or to what
// waits to be sent: a status read and a byte sent within the room touch nothing else.
// A byte may go straight into the buffer while it is neither the first (which starts the
// flush delay) nor one that fills a chunk (which wakes the pump), and never through the
// filters.
void FdLine::Relatch() {
  if (latches_status_) {
    LatchStatus(open_ ? static_cast<std::uint8_t>(kStatusCarrier | (ClearToSend() ? kStatusCts : 0))
                      : kStatusCts);
  }
  std::size_t pending = pending_output();
  bool room = open_ && filters_.empty() && pending > 0 && pending + 1 < kReadChunk;
  OpenSendRoom(room ? &tx_ : nullptr, room ? kReadChunk - 1 - pending : 0);
}

FdLine::~FdLine() {
  if (open_) FlushFor(kFinalFlushMs);
  Release();
}

void FdLine::Release() {
  if (in_fd_ < 0) return;
  if (ownership_ == Ownership::kOwned) {
    close(in_fd_);
    if (out_fd_ != in_fd_) close(out_fd_);
  } else {
    // Borrowed descriptors get their flags back; the process may still use them.
    if (in_flags_ >= 0) fcntl(in_fd_, F_SETFL, in_flags_);
    if (out_fd_ != in_fd_ && out_flags_ >= 0) fcntl(out_fd_, F_SETFL, out_flags_);
  }
  in_fd_ = out_fd_ = -1;
}

void FdLine::LetGo() {
  if (in_fd_ < 0) return;
  if (open_) FlushFor(kFinalFlushMs);
  Lose();
  const int in = in_fd_, out = out_fd_;
  Release();
  if (ownership_ == Ownership::kBorrowed) {
    GiveUp(in);
    if (out != in) GiveUp(out);
  }
}

void FdLine::Lose() {
  open_ = false;
  tx_.clear();
  tx_pos_ = 0;
  Relatch();
}

void FdLine::Pump() {
  Wake();
  if (!open_) return;
  if (pending_output() > 0 && MayWrite() && (pending_output() >= kReadChunk || FlushDue())) {
    WriteOut();
  }
  if (pumps_to_drain_check_ > 0 && --pumps_to_drain_check_ == 0) read_due_ = true;
  // Reading goes on while the door has not taken everything (so an end of file is seen
  // soon), up to a bound, so a flood waits in the host and not in memory.
  if (ReadDue() && open_ && rx_.size() - rx_pos_ < kReceiveLimit) ReadIn();
  Rest();
}

// A rest ends before anything changes what the pumps it skipped would have counted.
void FdLine::Wake() {
  Credit(EndRest());
}

// The entries rested through count as the pumps they stand for: each would only have
// counted towards the next read or flush.
void FdLine::Credit(int entries) {
  if (entries == 0 || !open_) return;
  if (!signalled_) pumps_since_read_ += entries;
  if (pending_output() > 0) pumps_since_flush_ += entries;
}

// Until the next read or flush is due, or the host signals input, the pumps would only
// count: the platform entries leave the line alone that long.
void FdLine::Rest() {
  if (!open_) {
    RestFor(kLongestRest);
    return;
  }
  // With its signals off the line cannot rest on them: the next write or flush turns them
  // back on.
  if (read_due_ || ByteWaiting() || pumps_to_drain_check_ > 0 || signals_off_) return;
  int entries = kLongestRest;
  if (!signalled_) entries = std::min(entries, pumps_per_read_ - 1 - pumps_since_read_);
  if (pending_output() > 0) {
    if (blocked_ || pending_output() >= kReadChunk) return;
    entries = std::min(entries, kPumpsPerFlush - 1 - pumps_since_flush_);
  }
  if (entries <= 0) return;
  if (signalled_) {
    RestFor(entries, &line_ready_signals, seen_signals_);
  } else {
    RestFor(entries);
  }
}

// A load and a compare on a line whose host signals: no read that would find nothing.
bool FdLine::ReadDue() {
  if (signalled_) return read_due_ || seen_signals_ != LineReadySignals();
  if (read_due_) return true;
  return ++pumps_since_read_ >= pumps_per_read_ && QuietReadDue();
}

// The clock is looked at only when the count of entries says a read may be due.
bool FdLine::QuietReadDue() {
  if (!quiet_) return true;
  auto now = std::chrono::steady_clock::now();
  if (now < next_quiet_read_) {
    pumps_since_read_ = 0;
    return false;
  }
  next_quiet_read_ = now + kQuietReadEvery;
  return true;
}

// While the idle wait watches the input, its readiness wakes the door by itself: a signal
// on top would only add its delivery to the key's way. After the wait the line looks at
// once; the signals come back with the next write or flush (after the echo, not before
// it), and the line looks again then, so a byte that came in between is read.
void FdLine::WatchBegins() {
  if (!open_ || !signalled_ || signals_off_ || signal_flags_ < 0) return;
  signals_off_ = fcntl(in_fd_, F_SETFL, signal_flags_ & ~O_ASYNC) == 0;
  watched_ = signals_off_;
}

void FdLine::WatchEnds() {
  if (!watched_) return;
  watched_ = false;
  Wake();
  read_due_ = true;
}

void FdLine::SignalsBack() {
  if (!signals_off_ || watched_) return;
  signals_off_ = false;
  fcntl(in_fd_, F_SETFL, signal_flags_);
  Wake();
  read_due_ = true;
}

void FdLine::ReadIn() {
  ++reads_;
  const bool for_a_signal = signalled_ && !read_due_;
  pumps_since_read_ = 0;
  read_due_ = false;
  seen_signals_ = LineReadySignals();  // before the read: a signal during it counts again
  if (!read_buf_) read_buf_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  char* const buf = read_buf_.get();
  ssize_t n =
      in_socket_ ? recv(in_fd_, buf, kReadChunk, MSG_DONTWAIT) : read(in_fd_, buf, kReadChunk);
  if (n > 0) {
    // A full read may have left more behind: ask again when drained. A short one took
    // all there was but maybe an end of file, which a host that signals may have named
    // already: that read waits until the door's answer is out (the next flush) or a few
    // entries have passed, so an echo never waits behind it.
    bool short_read = signalled_ && static_cast<std::size_t>(n) < kReadChunk;
    read_due_ = !short_read;
    pumps_to_drain_check_ = short_read ? kPumpsPerDrainCheck : 0;
    pumps_since_read_ = pumps_per_read_;
    empty_signalled_reads_ = 0;
    FromWire(std::string_view(buf, static_cast<std::size_t>(n)));
  } else if (n == 0 || !Transient(errno)) {
    Lose();  // end of file, a reset, or a terminal whose other side is gone (EIO)
  } else if (for_a_signal && ++empty_signalled_reads_ >= kEmptySignalledReads) {
    StopSignals();
  }
}

// The signals name no input here: the line stops spinning on them and reads at its own
// pace instead (the idle wait still watches its descriptor).
void FdLine::StopSignals() {
  int flags = fcntl(in_fd_, F_GETFL);
  if (flags >= 0) fcntl(in_fd_, F_SETFL, flags & ~O_ASYNC);
  signalled_ = false;
  quiet_ = true;
  pumps_per_read_ = kPumpsPerQuietRead;
  pumps_since_read_ = 0;
}

// Through the filters from the wire's side to the door's; a filter's answers for the far
// end go out through the filters nearer the wire.
void FdLine::FromWire(std::string_view bytes) {
  NoteArrival();
  if (rx_pos_ == rx_.size()) {
    rx_.clear();
    rx_pos_ = 0;
  } else if (rx_pos_ >= kReceiveLimit) {
    rx_.erase(0, rx_pos_);
    rx_pos_ = 0;
  }
  if (filters_.empty()) {
    rx_.append(bytes);
    return;
  }
  std::string data(bytes);
  for (std::size_t i = filters_.size(); i-- > 0;) {
    std::string to_door, to_wire;
    // Answers wait in the filter while the wire is behind, so a peer that asks and never
    // reads cannot make them pile up here; once it has room they are queued again.
    filters_[i]->HoldReplies(pending_output() >= kHoldRepliesAt);
    filters_[i]->FromWire(data, to_door, to_wire);
    ToWireFrom(i, to_wire);
    data.swap(to_door);
  }
  rx_ += data;
  Relatch();
}

// What filter `filter` has for the far end goes out through the filters nearer the wire.
void FdLine::ToWireFrom(std::size_t filter, std::string& to_wire) {
  for (std::size_t j = filter + 1; j < filters_.size() && !to_wire.empty(); ++j) {
    std::string next;
    filters_[j]->ToWire(to_wire, next);
    to_wire.swap(next);
  }
  tx_ += to_wire;
}

void FdLine::AskWindowSize() {
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    std::string request;
    filters_[i]->AskWindowSize(request);
    ToWireFrom(i, request);
  }
}

pc::LineWindow FdLine::Window() const {
  for (const auto& f : filters_)
    if (pc::LineWindow w = f->Window(); w.state != pc::LineWindow::State::kNoWay) return w;
  return {};
}

bool FdLine::TranslatesUtf8() const {
  for (const auto& f : filters_)
    if (f->TranslatesUtf8()) return true;
  return false;
}

// Bytes already received stay as they came; from here on both ways are translated.
void FdLine::TurnOnUtf8() {
  if (standby_utf8_) filters_.insert(filters_.begin(), std::move(standby_utf8_));
}

// Once everything before them has gone, the answers the filters held are queued.
bool FdLine::TakeHeldReplies() {
  const std::size_t before = tx_.size();
  for (std::size_t i = filters_.size(); i-- > 0;) {
    std::string replies;
    filters_[i]->TakeReplies(replies);
    ToWireFrom(i, replies);
  }
  return tx_.size() > before;
}

// Small amounts wait a little for company, so a text goes out in one write and not in
// one write per byte; the clock is looked at only every few platform entries.
bool FdLine::FlushDue() {
  if (++pumps_since_flush_ < kPumpsPerFlush) return false;
  pumps_since_flush_ = 0;
  return std::chrono::steady_clock::now() - first_unflushed_ >= kFlushDelay;
}

bool FdLine::MayWrite() const {
  return !blocked_ || std::chrono::steady_clock::now() >= retry_at_;
}

void FdLine::WriteOut() {
  pumps_since_flush_ = 0;
  blocked_ = false;
  while (open_ && (pending_output() > 0 || TakeHeldReplies())) {
    const char* p = tx_.data() + tx_pos_;
    std::size_t len = pending_output();
    // Writes never raise SIGPIPE: a socket says so per call, and the process ignores it.
    ssize_t n =
        out_socket_ ? send(out_fd_, p, len, MSG_NOSIGNAL | MSG_DONTWAIT) : write(out_fd_, p, len);
    if (n > 0) {
      tx_pos_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && Transient(errno)) {
      // The host is full: ask again after a while, not at every platform entry.
      blocked_ = true;
      retry_at_ = std::chrono::steady_clock::now() + kRetryAfterRefusal;
      Relatch();
      return;
    }
    Lose();  // a failed write is a lost carrier
    return;
  }
  if (tx_pos_ == tx_.size()) {
    tx_.clear();
    tx_pos_ = 0;
  } else if (tx_pos_ > kSendLimit) {
    tx_.erase(0, tx_pos_);
    tx_pos_ = 0;
  }
  Relatch();
  SignalsBack();
}

// Before a delay or a wait. A host that signals input needs no read here: its signal
// (or the idle wait watching the descriptor) names any byte that comes.
void FdLine::Flush() {
  Wake();
  if (open_ && pending_output() > 0) WriteOut();
  if (pumps_to_drain_check_ > 0) {
    pumps_to_drain_check_ = 0;
    read_due_ = true;
  }
  SignalsBack();
}

void FdLine::FlushFor(int wait_ms) {
  Wake();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    WriteOut();
    if (!open_ || pending_output() == 0) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return;
    pollfd p{out_fd_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

// A status read: a full buffer is written out by the next pump (every platform entry,
// before the register read that asks), never here.
bool FdLine::ClearToSend() {
  return !open_ || pending_output() < kSendLimit;  // closed: bytes go nowhere, at once
}

std::uint8_t FdLine::PeekByte() {
  return ByteWaiting() ? static_cast<std::uint8_t>(rx_[rx_pos_]) : 0;
}

std::uint8_t FdLine::TakeByte() {
  return ByteWaiting() ? static_cast<std::uint8_t>(rx_[rx_pos_++]) : 0;
}

// What the host holds is read and dropped too, up to a bound, so a caller who keeps
// sending cannot hold the purge.
void FdLine::PurgeInput() {
  constexpr int kMaxReads = 64;
  Wake();
  rx_.clear();
  rx_pos_ = 0;
  for (int i = 0; i < kMaxReads && open_; ++i) {
    ReadIn();
    if (rx_.empty()) break;
    rx_.clear();
    rx_pos_ = 0;
  }
}

void FdLine::Transmit(std::uint8_t byte) {
  if (!open_ || pending_output() >= kSendLimit) return;
  // A first byte to flush, or a chunk to write: the next entry pumps.
  if (pending_output() == 0 || pending_output() + 1 >= kReadChunk) Wake();
  if (pending_output() == 0) first_unflushed_ = std::chrono::steady_clock::now();
  if (filters_.empty()) {
    tx_.push_back(static_cast<char>(byte));
  } else {
    scratch_a_.assign(1, static_cast<char>(byte));
    for (auto& f : filters_) {
      scratch_b_.clear();
      f->ToWire(scratch_a_, scratch_b_);
      scratch_a_.swap(scratch_b_);
    }
    tx_ += scratch_a_;
  }
  Relatch();
}

// Dropping DTR hangs the connection up: what was sent goes out first, then a socket is
// shut down; the descriptors are closed (borrowed ones are pointed at /dev/null, so the
// process's numbers stay taken).
void FdLine::SetDtr(bool on) {
  if (on || !open_) return;
  Wake();
  FlushFor(kFinalFlushMs);
  if (in_socket_) shutdown(in_fd_, SHUT_RDWR);
  if (out_socket_ && out_fd_ != in_fd_) shutdown(out_fd_, SHUT_RDWR);
  Lose();
  if (ownership_ == Ownership::kBorrowed) {
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, in_fd_);
      if (out_fd_ != in_fd_) dup2(null_fd, out_fd_);
      close(null_fd);
    }
    in_flags_ = out_flags_ = -1;
    in_fd_ = out_fd_ = -1;
  } else {
    Release();
  }
}

}  // namespace host
