// The keys of today's terminals as a PC caller's terminal program sent them. DEL (7Fh),
// which most terminals send for Backspace, is Backspace (08h); the line ends CR LF and
// CR NUL are the one CR that Enter sent. Fed a byte at a time, so a line end split across
// two reads is still one Enter. Used by the telnet and UTF-8 filters, never on a raw line.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class CallerKeys {
 public:
  static constexpr std::uint8_t kBackspace = 0x08, kDel = 0x7F;

  // One byte from the caller; what the door is to receive is appended to `to_door`.
  void Push(std::uint8_t b, std::string& to_door) {
    if (after_cr_) {
      after_cr_ = false;
      if (b == '\n' || b == 0) return;
    }
    if (b == kDel) b = kBackspace;
    to_door.push_back(static_cast<char>(b));
    after_cr_ = b == '\r';
  }

 private:
  bool after_cr_ = false;
};

}  // namespace host
