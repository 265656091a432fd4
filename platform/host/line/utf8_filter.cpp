/*
 * Translates door output from code page 437 to UTF-8 and caller input back, keeping partial
 * matches in the object so a split between calls does no harm. Input is gathered in FromWire,
 * judged in Finish and handed on by Deliver; output passes through ToWire and HomeAfterClear. The
 * two directions share no state.
 */
#include "platform/host/line/utf8_filter.h"

#include "text/cp437.h"

namespace host {
namespace {

constexpr std::string_view kClearScreen = "\x1b[2J";
constexpr std::string_view kCursorHome = "\x1b[H";

}  // namespace

void Utf8Filter::HomeAfterClear(char c, std::string& out) {
  if (c != kClearScreen[clear_matched_]) {
    // ESC occurs only at the start of the pattern, so a mismatched ESC restarts the match at 1:
    // ESC ESC[2J still counts.
    clear_matched_ = c == kClearScreen[0] ? 1 : 0;
    return;
  }
  if (++clear_matched_ < kClearScreen.size()) return;
  out += kCursorHome;
  clear_matched_ = 0;
}

void Utf8Filter::ToWire(std::string_view in, std::string& out) {
  for (char c : in) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      text::AppendUtf8(out, text::Cp437ToUnicode(b));
    }
    // Must follow the append, so that the cursor home lands after the final J.
    HomeAfterClear(c, out);
  }
}

// Every byte the door gets passes here, so a line end is told by the bytes next to it.
void Utf8Filter::Deliver(std::uint8_t b, std::string& to_door) {
  if (keys_as_pc_) {
    keys_.Push(b, to_door);
  } else {
    to_door.push_back(static_cast<char>(b));
  }
}

void Utf8Filter::Finish(std::string& to_door) {
  // Least code point for each sequence length: C0 9B decodes to 0x1B, below 0x80 for two bytes, so
  // it is overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  bool overlong = code_point_ < kLeast[length_];
  bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  auto byte = overlong || surrogate ? std::nullopt : text::UnicodeToCp437(code_point_);
  Deliver(byte ? *byte : kUnknown, to_door);
}

void Utf8Filter::FromWire(std::string_view in, std::string& to_door, std::string&) {
  for (char c : in) {
    auto b = static_cast<unsigned char>(c);
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        // E2 96 88 builds 0x2, 0x96, then 0x2588.
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        if (--pending_ == 0) Finish(to_door);
        continue;
      }
      pending_ = 0;  // cut short: the sequence is unknown, the byte starts afresh
      Deliver(kUnknown, to_door);
    }
    if (b < 0x80) {
      Deliver(b, to_door);
    } else if ((b & 0xE0) == 0xC0) {
      code_point_ = b & 0x1F, pending_ = 1, length_ = 2;
    } else if ((b & 0xF0) == 0xE0) {
      code_point_ = b & 0x0F, pending_ = 2, length_ = 3;
    } else if ((b & 0xF8) == 0xF0) {
      code_point_ = b & 0x07, pending_ = 3, length_ = 4;
    } else {
      Deliver(kUnknown, to_door);  // a stray continuation byte or an impossible lead
    }
  }
}

}  // namespace host
