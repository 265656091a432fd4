// A caller's line over host descriptors: a socket, a pipe pair or a terminal, read and
// written without blocking through buffers of its own, with the ,telnet and ,utf8
// filters between the door and the wire. The stdio, fd:N and tcp: forms are this line;
// the terminal-device form extends it with termios.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/line/line_filter.h"
#include "platform/pc/host_line.h"

namespace host {

class FdLine : public pc::HostLine {
 public:
  // Whether the descriptors are the line's own (closed with it) or borrowed from the
  // process (stdio, an inherited fd:N: left open, on /dev/null, after a hang-up).
  enum class Ownership { kOwned, kBorrowed };

  // Bytes waiting to be sent beyond which the host counts as unable to take more.
  static constexpr std::size_t kSendLimit = 64 * 1024;
  static constexpr std::size_t kReadChunk = 16 * 1024;
  // Received bytes held for the door beyond which the host is not read.
  static constexpr std::size_t kReceiveLimit = 64 * 1024;
  // Bytes waiting to be sent beyond which the filters hold their answers to the far end
  // (bounded, the latest word per subject) until the wire has taken the rest.
  static constexpr std::size_t kHoldRepliesAt = 4 * 1024;
  // A descriptor that cannot signal its input (a regular file) is asked every few
  // platform entries; every other line is read when the host says it has something.
  static constexpr int kPumpsPerRead = 8;
  // Signalled reads in a row that find nothing, after which the host's signals are taken
  // for what they are on such a descriptor (a FIFO opened for both ways signals every read
  // its far end makes): they stop, and the line is read every kPumpsPerQuietRead platform
  // entries and whenever the idle wait finds it readable.
  static constexpr int kEmptySignalledReads = 64;
  static constexpr int kPumpsPerQuietRead = 256;
  // ... and at most this often while the door is busy: there every read finds nothing (or
  // takes back the door's own bytes), and the idle wait reads what a caller sends.
  static constexpr std::chrono::milliseconds kQuietReadEvery{10};
  static constexpr int kPumpsPerFlush = 256;
  // After a short read on a line that signals, the read that would find an end of file
  // comes at the next flush or after this many platform entries.
  static constexpr int kPumpsPerDrainCheck = 64;
  // The longest a line with nothing to do is left without a pump.
  static constexpr int kLongestRest = 1 << 20;
  // How long bytes may wait to be sent together (a delay or an idle wait sends at once).
  static constexpr std::chrono::microseconds kFlushDelay{2000};
  // After the host refused a write, the next try waits this long.
  static constexpr std::chrono::microseconds kRetryAfterRefusal{1000};
  // How long a hang-up or the end waits to get the last bytes out.
  static constexpr int kFinalFlushMs = 1000;

  // `filters` from the door's side to the wire's.
  FdLine(int in_fd, int out_fd, Ownership ownership,
         std::vector<std::unique_ptr<LineFilter>> filters = {});
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  void Pump() override;
  void Flush() override;
  // Borrowed descriptors are given up too: above the standard ones closed, a standard one
  // pointed at /dev/null so its number stays taken.
  void LetGo() override;
  bool Carrier() override { return open_; }
  bool ClearToSend() override;
  bool ByteWaiting() override { return rx_pos_ < rx_.size(); }
  std::uint8_t PeekByte() override;
  std::uint8_t TakeByte() override;
  void PurgeInput() override;
  void Transmit(std::uint8_t byte) override;
  void SetDtr(bool on) override;
  int PollDescriptor() const override { return open_ ? in_fd_ : -1; }
  void NoteReadable() override {
    Wake();
    read_due_ = true;
    pumps_since_read_ = pumps_per_read_;
  }
  void WatchBegins() override;
  void WatchEnds() override;
  int HeldOutputDescriptor() const override { return open_ && pending_output() > 0 ? out_fd_ : -1; }
  // A socket or pipe has no line settings: the door's are recorded and otherwise ignored.
  void ApplyFraming(const pc::LineFraming& framing) override { framing_ = framing; }
  const pc::LineFraming& framing() const { return framing_; }
  void AskWindowSize() override;
  pc::LineWindow Window() const override;
  // ,auto: the UTF-8 filter the line takes on at the door's word, nearest the door.
  void SetStandbyUtf8(std::unique_ptr<LineFilter> filter) { standby_utf8_ = std::move(filter); }
  bool ProbesCharset() const override { return standby_utf8_ != nullptr; }
  void TurnOnUtf8() override;
  bool TranslatesUtf8() const override;

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }
  std::size_t pending_output() const { return tx_.size() - tx_pos_; }
  // How often the host was asked for input.
  std::uint64_t reads() const { return reads_; }

 protected:
  // The connection is gone: a failed write, end of file, a reset or a hang-up.
  void Lose();
  // Writes what is buffered for up to `wait_ms` (0: what the host takes at once).
  void FlushFor(int wait_ms);
  // A line whose carrier or ring this class does not know: the devices ask it each time.
  void AskStatusLines() {
    latches_status_ = false;
    StopLatching();
  }

 private:
  void Wake();
  void Credit(int entries);
  void Rest();
  bool ReadDue();
  bool QuietReadDue();
  void ReadIn();
  void StopSignals();
  void SignalsBack();
  void WriteOut();
  bool MayWrite() const;
  bool FlushDue();
  void FromWire(std::string_view bytes);
  void ToWireFrom(std::size_t filter, std::string& to_wire);
  bool TakeHeldReplies();
  void Release();
  void Relatch();

  int in_fd_;
  int out_fd_;
  Ownership ownership_;
  std::vector<std::unique_ptr<LineFilter>> filters_;
  std::unique_ptr<LineFilter> standby_utf8_;
  bool open_ = true;
  bool latches_status_ = true;
  bool in_socket_ = false;
  bool out_socket_ = false;
  int in_flags_ = -1;  // descriptor flags found, put back at the end
  int out_flags_ = -1;
  int signal_flags_ = -1;     // the input's flags while it signals
  bool watched_ = false;      // the idle wait watches the input
  bool signals_off_ = false;  // for the wait, until the next write or flush
  std::string rx_;
  // Where a read lands, made at the first read and not cleared: its pages are touched only
  // by what arrives (on the stack, 16 KB below the caller's frame, every read touched new
  // ones).
  std::unique_ptr<char[]> read_buf_;
  std::size_t rx_pos_ = 0;
  std::string tx_;
  std::size_t tx_pos_ = 0;
  bool signalled_ = false;  // the host signals input (SIGIO)
  bool read_due_ = true;    // a read may find something: at start, after data, when told
  unsigned seen_signals_ = 0;
  std::uint64_t reads_ = 0;
  int pumps_since_read_ = kPumpsPerRead;
  int pumps_per_read_ = kPumpsPerRead;  // on a line that reads without signals
  int empty_signalled_reads_ = 0;
  bool quiet_ = false;  // the signals were stopped (StopSignals)
  std::chrono::steady_clock::time_point next_quiet_read_{};
  int pumps_to_drain_check_ = 0;  // 0: none due
  int pumps_since_flush_ = 0;
  std::chrono::steady_clock::time_point first_unflushed_{};
  bool blocked_ = false;
  std::chrono::steady_clock::time_point retry_at_{};
  std::string scratch_a_, scratch_b_;
  pc::LineFraming framing_{};
};

}  // namespace host
