// What the emulated serial devices see of the caller's connection: carrier, ring, room to
// send, received bytes, transmit, DTR and the line's framing. The UART and the FOSSIL
// driver talk only to this; the host binds a socket, a pipe, a terminal device or, in
// tests, an in-memory line behind it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Speed and framing as the door programmed them (UART divisor latch and line control, or
// the FOSSIL line byte). A speed of 0 means "not set": the line keeps its own.
struct LineFraming {
  std::uint32_t speed_bps = 0;
  std::uint8_t data_bits = 8;
  char parity = 'N';  // 'N', 'E', 'O', 'M' (mark) or 'S' (space)
  std::uint8_t stop_bits = 1;
  bool operator==(const LineFraming&) const = default;
};

// The caller's window size as the line's protocol reports it (telnet's window-size
// option): known once the far end has answered the door's request.
struct LineWindow {
  enum class State { kNoWay, kUnasked, kAsked, kRefused, kKnown };
  State state = State::kNoWay;  // kNoWay: the line has no protocol to ask with
  int columns = 0;              // 0: the far end does not know
  int rows = 0;
};

class HostLine {
 public:
  virtual ~HostLine() = default;

  // Moves bytes between the host and the line's own buffers without blocking. Runs at
  // every platform entry the line does not rest through (PumpDue), so it must be cheap
  // when there is nothing to do.
  virtual void Pump() {}
  // Whether this platform entry pumps the line: a load and a compare while it rests.
  bool PumpDue() {
    if (rest_entries_ == 0 ||
        (wake_word_ && wake_word_->load(std::memory_order_relaxed) != wake_seen_)) {
      return true;
    }
    --rest_entries_;
    return false;
  }
  // An entry into the line (a port access, a FOSSIL call): pumps it unless it rests.
  void PumpIfDue() {
    if (PumpDue()) Pump();
  }
  // Hands everything buffered for sending to the host now (before a delay or an idle
  // wait, and at the end).
  virtual void Flush() {}
  // The run is over: what is buffered goes out and the process lets go of the line, so the
  // far end sees the door's end before the door's last duties (the disk's) are done.
  virtual void LetGo() { Flush(); }

  // Carrier detect. Once a host connection is gone it stays gone.
  virtual bool Carrier() = 0;
  // Ring indicator.
  virtual bool Ring() { return false; }
  // Clear to send: the host can take a byte now.
  virtual bool ClearToSend() = 0;

  virtual bool ByteWaiting() = 0;
  // The next received byte, left in place; only valid while ByteWaiting().
  virtual std::uint8_t PeekByte() = 0;
  // Removes and returns the next received byte; only valid while ByteWaiting().
  virtual std::uint8_t TakeByte() = 0;

  // Discards everything received and not yet taken, also what the host already holds.
  virtual void PurgeInput() {
    while (ByteWaiting()) TakeByte();
  }

  // A byte for the caller. A byte the host cannot take is dropped (as a UART overruns).
  virtual void Transmit(std::uint8_t byte) = 0;

  // The status lines as the devices read them at every register read or driver call. A
  // line that latches them (LatchStatus) answers with a load; any other is asked.
  static constexpr std::uint8_t kStatusCts = 0x01;
  static constexpr std::uint8_t kStatusCarrier = 0x02;
  static constexpr std::uint8_t kStatusRing = 0x04;
  bool StatusCts() { return status_latched_ ? (status_ & kStatusCts) != 0 : ClearToSend(); }
  bool StatusCarrier() { return status_latched_ ? (status_ & kStatusCarrier) != 0 : Carrier(); }
  bool StatusRing() { return status_latched_ ? (status_ & kStatusRing) != 0 : Ring(); }
  // Transmit as the devices send: into the line's own buffer while it has said how many
  // bytes may go there with nothing else to do (OpenSendRoom), else through Transmit.
  void Send(std::uint8_t byte) {
    if (send_room_ != 0) {
      --send_room_;
      send_buffer_->push_back(static_cast<char>(byte));
      return;
    }
    Transmit(byte);
  }

  // A run of bytes sent in one step: how many Send would take now into the line's own
  // buffer, and those taken at once (at most that many, with Send's effect for each).
  std::size_t send_room() const { return send_room_; }
  void SendRun(std::string_view bytes) {
    send_room_ -= bytes.size();
    send_buffer_->append(bytes);
  }
  // Whether a status read is a load (the line latches its status lines).
  bool status_latched() const { return status_latched_; }
  // The latched kStatus* bits (meaningful while status_latched()).
  std::uint8_t latched_status() const { return status_; }
  // How many of the next platform entries would leave the line resting (PumpDue false
  // each time), and those entries passed at once, as that many PumpDue calls would.
  int RestingEntries() const {
    if (wake_word_ && wake_word_->load(std::memory_order_relaxed) != wake_seen_) return 0;
    return rest_entries_;
  }
  void PassRestingEntries(int entries) { rest_entries_ -= entries; }

  // Data terminal ready. Lowering it hangs the line up.
  virtual void SetDtr(bool on) = 0;
  virtual void ApplyFraming(const LineFraming&) {}

  // A descriptor the idle wait can watch for input, or -1.
  virtual int PollDescriptor() const { return -1; }
  // How many times the line has taken bytes from the host. Bytes taken after the door
  // last looked are no longer in the descriptor the idle wait watches: the machine
  // compares this before it waits.
  std::uint64_t arrivals() const { return arrivals_; }
  // The host says the input descriptor is readable: the next pump reads it.
  virtual void NoteReadable() {}
  // The idle wait watches PollDescriptor() itself from WatchBegins to WatchEnds: a line
  // whose host signals input can be quiet meanwhile, and looks again once it is over.
  virtual void WatchBegins() {}
  virtual void WatchEnds() {}
  // A descriptor that must become writable before output held for the caller moves on,
  // or -1 when nothing is held.
  virtual int HeldOutputDescriptor() const { return -1; }
  // Milliseconds until the line must be looked at though its descriptor says nothing
  // (modem lines have no readiness event); below 0: never.
  virtual double LookDueInMs() { return -1; }

  // Asks the far end for its window size where the line's protocol has a way (once; a
  // second call sends nothing). The answer, and every change the far end reports after
  // it, shows in Window().
  virtual void AskWindowSize() {}
  virtual LineWindow Window() const { return {}; }
  // The ,auto flag: the door asks the caller's terminal at its start, and turns the
  // UTF-8 translation on when the terminal shows UTF-8.
  virtual bool ProbesCharset() const { return false; }
  virtual void TurnOnUtf8() {}
  // Whether the door's bytes reach the far end translated to UTF-8 (,utf8, or ,auto once
  // turned on).
  virtual bool TranslatesUtf8() const { return false; }

 protected:
  // The line has nothing to do for the next `entries` platform entries unless the host
  // moves `word` away from `seen` (its readiness count); 0 pumps at every entry. Only a
  // line with no byte waiting rests: the UART in front of it has nothing to take either.
  void RestFor(int entries, const std::atomic<unsigned>* word = nullptr, unsigned seen = 0) {
    rest_entries_ = entries;
    rest_granted_ = entries;
    wake_word_ = word;
    wake_seen_ = seen;
  }
  // The entries of the last rest that passed without a pump; the rest ends.
  int EndRest() {
    int rested = rest_granted_ - rest_entries_;
    RestFor(0);
    return rested;
  }
  // The line tells its status lines whenever they change (kStatus* bits); from the first
  // call on, a status read is a load. StopLatching goes back to asking the line.
  void LatchStatus(std::uint8_t status) {
    status_ = status;
    status_latched_ = true;
  }
  void StopLatching() { status_latched_ = false; }
  // Bytes came from the host (see arrivals()).
  void NoteArrival() { ++arrivals_; }
  // The next `room` bytes sent may be appended to `buffer` and change nothing else the
  // line keeps (its status lines, its flush and rest bookkeeping); 0 closes the room.
  void OpenSendRoom(std::string* buffer, std::size_t room) {
    send_buffer_ = buffer;
    send_room_ = buffer ? room : 0;
  }

 private:
  std::uint64_t arrivals_ = 0;
  int rest_entries_ = 0;
  int rest_granted_ = 0;
  const std::atomic<unsigned>* wake_word_ = nullptr;
  unsigned wake_seen_ = 0;
  bool status_latched_ = false;
  std::uint8_t status_ = 0;
  std::string* send_buffer_ = nullptr;
  std::size_t send_room_ = 0;
};

// A port with nothing attached: no carrier, no data, no ring; output is dropped.
class NullLine : public HostLine {
 public:
  bool Carrier() override { return false; }
  bool ClearToSend() override { return true; }
  bool ByteWaiting() override { return false; }
  std::uint8_t PeekByte() override { return 0; }
  std::uint8_t TakeByte() override { return 0; }
  void Transmit(std::uint8_t) override {}
  void SetDtr(bool) override {}
};

}  // namespace pc
