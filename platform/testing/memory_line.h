// A host line in memory whose far end a test drives: it feeds the caller's bytes, reads
// what reached the wire, and sets carrier, ring and clear-to-send as a modem would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/line/line_filter.h"
#include "platform/pc/host_line.h"

namespace pc {

class MemoryLine : public HostLine {
 public:
  // The far end.
  void Feed(std::string_view bytes);
  // Everything transmitted so far, and the same with the record cleared.
  const std::string& wire() const { return wire_; }
  std::string TakeWire();
  void SetCarrier(bool on) { carrier_ = on; }
  // The next `queries` carrier queries answer false, then the carrier is back: a short
  // drop of carrier detect.
  void DropCarrierFor(int queries) { carrier_gaps_ = queries; }
  void SetRing(bool on) { ring_ = on; }
  void SetClearToSend(bool on) { cts_ = on; }
  // Whether lowering DTR drops the carrier, as a modem hangs up (default), or not, as a
  // modem set to ignore DTR.
  void SetCarrierDropsWithDtr(bool drops) { carrier_drops_with_dtr_ = drops; }

  // A filter between the far end and the door (the telnet protocol, say), as a host line
  // has one: what is fed passes through it, its replies and the door's bytes reach the
  // wire through it.
  void SetFilter(std::unique_ptr<host::LineFilter> filter) { filter_ = std::move(filter); }
  host::LineFilter* filter() { return filter_.get(); }

  // Runs at every Pump: lets a test change the far end at a moment of (fake) time.
  void SetPumpHook(std::function<void()> hook) { pump_hook_ = std::move(hook); }

  std::size_t waiting() const { return incoming_.size(); }
  bool dtr() const { return dtr_; }
  int dtr_drops() const { return dtr_drops_; }
  // The framing of every ApplyFraming, in order.
  const std::vector<LineFraming>& framings() const { return framings_; }
  std::uint64_t carrier_queries() const { return carrier_queries_; }
  // How often the door told the line to send what it holds.
  int flushes() const { return flushes_; }

  // HostLine.
  void Pump() override {
    if (pump_hook_) pump_hook_();
  }
  void Flush() override { ++flushes_; }
  bool Carrier() override;
  bool Ring() override { return ring_; }
  bool ClearToSend() override { return cts_; }
  bool ByteWaiting() override { return !incoming_.empty(); }
  std::uint8_t PeekByte() override { return incoming_.empty() ? 0 : incoming_.front(); }
  std::uint8_t TakeByte() override;
  void Transmit(std::uint8_t byte) override;
  void SetDtr(bool on) override;
  void ApplyFraming(const LineFraming& framing) override { framings_.push_back(framing); }
  void AskWindowSize() override {
    if (filter_) filter_->AskWindowSize(wire_);
  }
  LineWindow Window() const override { return filter_ ? filter_->Window() : LineWindow{}; }
  bool TranslatesUtf8() const override { return filter_ && filter_->TranslatesUtf8(); }

 private:
  std::deque<std::uint8_t> incoming_;
  std::string wire_;
  bool carrier_ = true;
  int carrier_gaps_ = 0;
  bool ring_ = false;
  bool cts_ = true;
  bool dtr_ = true;
  bool carrier_drops_with_dtr_ = true;
  int dtr_drops_ = 0;
  std::uint64_t carrier_queries_ = 0;
  int flushes_ = 0;
  std::vector<LineFraming> framings_;
  std::function<void()> pump_hook_;
  std::unique_ptr<host::LineFilter> filter_;
};

}  // namespace pc
