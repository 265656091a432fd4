// The ,utf8 line flag, for a caller on a terminal of today rather than a PC screen: the
// door's code page 437 output goes out as UTF-8 and the caller's UTF-8 comes in as code
// page 437. Control bytes and ASCII pass unchanged both ways, so ANSI sequences, CR, LF and
// BS keep their meaning, with two exceptions for such terminals: a clear screen (ESC[2J)
// is followed by a cursor home (ESC[H), as a PC's ANSI driver homes the cursor on it and
// xterm-family terminals do not; and the caller's keys come in as a PC terminal sent them
// (CallerKeys), unless a telnet filter on the line has done that already.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/line/caller_keys.h"
#include "platform/host/line/line_filter.h"

namespace host {

class Utf8Filter : public LineFilter {
 public:
  // What the door gets for a character the PC set does not have, or a malformed sequence.
  static constexpr char kUnknown = '?';

  enum class Keys { kAsPc, kAsSent };
  explicit Utf8Filter(Keys keys = Keys::kAsPc) : keys_as_pc_(keys == Keys::kAsPc) {}

  void FromWire(std::string_view in, std::string& to_door, std::string& to_wire) override;
  void ToWire(std::string_view in, std::string& out) override;
  bool TranslatesUtf8() const override { return true; }

 private:
  void Finish(std::string& to_door);
  void Deliver(std::uint8_t b, std::string& to_door);
  void HomeAfterClear(char c, std::string& out);

  bool keys_as_pc_;
  CallerKeys keys_;
  std::size_t clear_matched_ = 0;  // bytes of ESC[2J seen so far in the output

  char32_t code_point_ = 0;
  int pending_ = 0;  // continuation bytes still expected
  int length_ = 0;   // bytes of the sequence being read
};

}  // namespace host
