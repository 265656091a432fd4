// A line in memory that keeps its books as the host's lines do: at every pump (and every
// byte it transmits) it latches its status lines, opens a send room of a few bytes and,
// with nothing received waiting, rests for a few platform entries. The devices' runs of
// bytes therefore run on it as on a socket, and a test drives the far end through the
// pump hook. Everything sent, in order, is in sent(); every pump is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/memory_line.h"

namespace pc {

class RestingLine : public MemoryLine {
 public:
  RestingLine(int rest_entries, std::size_t room) : rest_entries_(rest_entries), room_(room) {}

  void Pump() override {
    ++pumps_;
    MemoryLine::Pump();
    sent_at_pump_.push_back(sent_.size());
    Settle();
  }
  // A lost line drops the byte, as a closed connection does.
  void Transmit(std::uint8_t byte) override {
    if (Carrier()) sent_.push_back(static_cast<char>(byte));
    Settle();
  }

  const std::string& sent() const { return sent_; }
  int pumps() const { return pumps_; }
  // How much had been sent at each pump.
  const std::vector<std::size_t>& sent_at_pump() const { return sent_at_pump_; }

 private:
  void Settle() {
    bool carrier = Carrier();
    bool cts = ClearToSend() || !carrier;  // a lost line takes (and drops) everything
    LatchStatus(static_cast<std::uint8_t>((carrier ? kStatusCarrier : 0) | (cts ? kStatusCts : 0)));
    OpenSendRoom(carrier && cts ? &sent_ : nullptr, room_);
    if (!ByteWaiting()) RestFor(rest_entries_);
  }

  int rest_entries_;
  std::size_t room_;
  std::string sent_;
  int pumps_ = 0;
  std::vector<std::size_t> sent_at_pump_;
};

}  // namespace pc
