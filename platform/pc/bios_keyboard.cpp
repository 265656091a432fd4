/*
 * Queues keys and hands them out a byte at a time. Keys arrive through Push or are pulled from the
 * source whenever a method looks at the buffer, and ReadKey splits an extended key over two calls
 * by way of pending_scan_.
 */
#include "platform/pc/bios_keyboard.h"

namespace pc {

bool BiosKeyboard::Push(std::uint8_t ch, std::uint8_t scan) {
  if (buffer_.size() >= kBufferKeys) return false;
  buffer_.push_back({ch, scan});
  return true;
}

// The host source is read only while the buffer has room, so no key is lost.
void BiosKeyboard::PullSource() {
  if (!source_) return;
  while (buffer_.size() < kBufferKeys) {
    auto b = source_->NextByte();
    if (!b) return;
    // The flag outlives the call: a 0 now and a 72 at a later pull still make the one key {0, 72}.
    if (source_zero_) {
      source_zero_ = false;
      buffer_.push_back({0, *b});
    } else if (*b == 0) {
      source_zero_ = true;
    } else {
      buffer_.push_back({*b, 0});
    }
  }
}

bool BiosKeyboard::KeyPressed() {
  if (pending_scan_) return true;
  PullSource();
  return !buffer_.empty();
}

bool BiosKeyboard::TakeExtendedKey(std::uint8_t scan) {
  PullSource();
  // The other keys keep their order, and a half-read key in pending_scan_ is not considered.
  for (auto it = buffer_.begin(); it != buffer_.end(); ++it) {
    if (it->ch == 0 && it->scan == scan) {
      buffer_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::uint8_t> BiosKeyboard::PeekExtendedScan() {
  if (pending_scan_) return std::nullopt;
  PullSource();
  if (buffer_.empty() || buffer_.front().ch != 0) return std::nullopt;
  return buffer_.front().scan;
}

std::uint8_t BiosKeyboard::ReadKey() {
  if (pending_scan_) {
    std::uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  // Each turn pulls again, so a key that reaches the source or buffer during idle_ ends the wait.
  while (!KeyPressed()) {
    if (idle_) idle_();
  }
  Key k = buffer_.front();
  buffer_.pop_front();
  if (k.ch == 0) pending_scan_ = k.scan;
  return k.ch;
}

}  // namespace pc
