/*
 * Queues fed bytes for the door and records what it sends, with a filter, if set, working on both
 * directions and adding its replies to wire_.
 */
#include "platform/testing/memory_line.h"

namespace pc {

void MemoryLine::Feed(std::string_view bytes) {
  NoteArrival();
  std::string to_door;
  if (filter_) {
    filter_->FromWire(bytes, to_door, wire_);
    bytes = to_door;
  }
  for (char c : bytes) incoming_.push_back(static_cast<std::uint8_t>(c));
}

std::string MemoryLine::TakeWire() {
  std::string out;
  out.swap(wire_);
  return out;
}

bool MemoryLine::Carrier() {
  ++carrier_queries_;
  // A gap overrides carrier_ and each query uses one up: after DropCarrierFor(2), two calls answer
  // false.
  if (carrier_gaps_ > 0) {
    --carrier_gaps_;
    return false;
  }
  return carrier_;
}

std::uint8_t MemoryLine::TakeByte() {
  if (incoming_.empty()) return 0;
  std::uint8_t b = incoming_.front();
  incoming_.pop_front();
  return b;
}

void MemoryLine::Transmit(std::uint8_t byte) {
  if (filter_) return filter_->ToWire(std::string_view(reinterpret_cast<char*>(&byte), 1), wire_);
  wire_.push_back(static_cast<char>(byte));
}

void MemoryLine::SetDtr(bool on) {
  // Only a fall counts; raising DTR again does not restore the carrier.
  if (dtr_ && !on) {
    ++dtr_drops_;
    if (carrier_drops_with_dtr_) carrier_ = false;
  }
  dtr_ = on;
}

}  // namespace pc
