// The BIOS keyboard: a buffer of 15 keys, each a character byte and a scan code (extended
// keys have character 0), read the way the console layer reads it: an extended key comes
// out as 0, then its scan code. Also the keyboard flag byte at 40h:17h with its lock bits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace pc {

// Where the sysop's keys come from: raw PC key bytes (a plain key as its code page 437
// byte, an extended key as 0 followed by its scan code).
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual std::optional<std::uint8_t> NextByte() = 0;
};

class BiosKeyboard {
 public:
  static constexpr std::size_t kBufferKeys = 15;
  // Keyboard flag byte at 40h:17h.
  static constexpr std::uint8_t kScrollLock = 0x10;
  static constexpr std::uint8_t kNumLock = 0x20;
  static constexpr std::uint8_t kCapsLock = 0x40;

  void AttachSource(KeySource* source) { source_ = source; }
  // Runs while ReadKey waits for a key (the machine's idle wait).
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }

  // A key typed: dropped when the buffer is full, as the BIOS beeps and drops it.
  bool Push(std::uint8_t ch, std::uint8_t scan);
  bool KeyPressed();
  // Waits for a key. An extended key gives 0 now and its scan code at the next call.
  std::uint8_t ReadKey();
  // Takes the first waiting extended key with this scan code out of the buffer, wherever
  // it stands; false when none waits.
  bool TakeExtendedKey(std::uint8_t scan);
  // The scan code of the key that would be read next, when it is an extended key; none when
  // a plain key or no key is next, or an extended key is half read. Reads nothing.
  std::optional<std::uint8_t> PeekExtendedScan();
  std::size_t buffered() const { return buffer_.size() + (pending_scan_ ? 1 : 0); }

  std::uint8_t flags() const { return flags_; }
  void SetFlags(std::uint8_t flags) { flags_ = flags; }

 private:
  struct Key {
    std::uint8_t ch;
    std::uint8_t scan;
  };
  void PullSource();

  KeySource* source_ = nullptr;
  std::function<void()> idle_;
  std::deque<Key> buffer_;
  std::optional<std::uint8_t> pending_scan_;
  bool source_zero_ = false;  // a 0 came from the source, its scan code not yet
  std::uint8_t flags_ = 0;
};

}  // namespace pc
