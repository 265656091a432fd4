#include "platform/host/terminal/key_decoder.h"

#include <vector>

#include "platform/pc/scan_codes.h"
#include "platform/pc/terminal_keys.h"
#include "text/control_chars.h"
#include "text/cp437.h"

namespace host {

namespace scan = pc::scan;

namespace {

using text::kEsc;

using pc::terminal::FunctionScan;
using pc::terminal::kAlt;
using pc::terminal::kCtrl;
using pc::terminal::kShift;
using pc::terminal::Mods;
using pc::terminal::Params;
using pc::terminal::TildeKeyScan;

// The key of a letter final (CSI A, SS3 P...); false when the final is no such key.
bool LetterKey(std::uint8_t final_byte, int mods, std::uint8_t& scan) {
  scan = pc::terminal::LetterKeyScan(final_byte, mods);
  return scan != 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, double now_ms) {
  for (char c : bytes) Feed(static_cast<std::uint8_t>(c), now_ms);
}

void KeyDecoder::Feed(std::uint8_t byte, double now_ms) {
  Tick(now_ms);
  now_ms_ = now_ms;
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        state_ = State::kEsc;
        esc_at_ms_ = now_ms;
        alt_prefix_ = false;
      } else {
        Ground(byte);
      }
      return;
    case State::kEsc:
      if (byte == kEsc && !alt_prefix_) {
        alt_prefix_ = true;
        esc_at_ms_ = now_ms;
        return;
      }
      AfterEsc(byte);
      return;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFkey:
      InSequence(byte);
      return;
    case State::kUtf8:
      InUtf8(byte);
      return;
  }
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == 0x00) {
    Extended(0x03);  // Ctrl-@: the PC gives NUL as an extended key
  } else if (byte == 0x7F) {
    Plain(0x08);  // the terminal's backspace is DEL, the PC's is BS
  } else if (byte >= 0x80) {
    StartUtf8(byte);
  } else {
    Plain(byte);
  }
}

void KeyDecoder::AfterEsc(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    seq_.clear();
    return;
  }
  state_ = State::kGround;
  if (alt_prefix_) Plain(kEsc);
  alt_prefix_ = false;
  if (byte == kEsc) {  // a third ESC: the first two were keys, this one may begin a sequence
    Plain(kEsc);
    state_ = State::kEsc;
    return;
  }
  std::uint8_t alt = scan::AltKey(byte);
  if (alt) return Extended(alt);
  switch (byte) {
    case 0x7F:
    case 0x08:
      return Extended(0x0E);  // Alt-Backspace
    case 0x0D:
      return Extended(0x1C);  // Alt-Enter
    case 0x09:
      return Extended(0xA5);  // Alt-Tab
    default:
      break;
  }
  Plain(kEsc);
  Ground(byte);
}

void KeyDecoder::InSequence(std::uint8_t byte) {
  if (state_ == State::kLinuxFkey) {  // ESC [ [ A..E: F1..F5 of the Linux console
    int mods = alt_prefix_ ? kAlt : 0;
    EndSequence();
    if (byte >= 'A' && byte <= 'E') Extended(FunctionScan(byte - 'A' + 1, mods));
    return;
  }
  if (state_ == State::kCsi && seq_.empty() && byte == '[') {
    state_ = State::kLinuxFkey;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // parameters and intermediates
    if (seq_.size() < kMaxSequence) {
      seq_ += static_cast<char>(byte);
    } else {
      overlong_ = true;
    }
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    if (overlong_) {
      EndSequence();
    } else if (state_ == State::kCsi) {
      DispatchCsi(byte);
    } else {
      DispatchSs3(byte);
    }
    return;
  }
  // A control byte breaks the sequence off; the byte is a key of its own.
  EndSequence();
  Feed(byte, now_ms_);
}

void KeyDecoder::EndSequence() {
  state_ = State::kGround;
  alt_prefix_ = false;
  overlong_ = false;
  seq_.clear();
}

void KeyDecoder::DispatchCsi(std::uint8_t final_byte) {
  std::string seq = seq_;
  int alt = alt_prefix_ ? kAlt : 0;
  EndSequence();
  // Private sequences (mouse, focus and the like) and intermediates are no keys.
  if (!seq.empty() && (seq[0] == '<' || seq[0] == '=' || seq[0] == '>' || seq[0] == '?')) return;
  for (char c : seq)
    if (c >= 0x20 && c <= 0x2F) return;
  std::vector<int> params = Params(seq);
  std::uint8_t scan = 0;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    int mods = Mods(params, 1) | alt;
    if (final_byte == '^') mods |= kCtrl;  // rxvt: Ctrl
    if (final_byte == '$') mods |= kShift;
    if (final_byte == '@') mods |= kCtrl | kShift;
    scan = TildeKeyScan(params[0], mods);
  } else if (final_byte == 'Z') {
    scan = scan::kShiftTab;
  } else {
    LetterKey(final_byte, Mods(params, 1) | alt, scan);
  }
  if (scan) Extended(scan);
}

void KeyDecoder::DispatchSs3(std::uint8_t final_byte) {
  std::string seq = seq_;
  int alt = alt_prefix_ ? kAlt : 0;
  EndSequence();
  std::vector<int> params = Params(seq);
  std::uint8_t scan = 0;
  if (LetterKey(final_byte, Mods(params, 0) | alt, scan)) {
    if (scan) Extended(scan);
    return;
  }
  // The keypad in application mode sends its keys as SS3 p..y, j..o and M.
  static constexpr std::string_view kKeypad = "pqrstuvwxyjklmno";
  static constexpr std::string_view kKeypadKeys = "0123456789*+,-./";
  auto at = kKeypad.find(static_cast<char>(final_byte));
  if (at != std::string_view::npos) return Plain(static_cast<std::uint8_t>(kKeypadKeys[at]));
  if (final_byte == 'M') Plain(0x0D);
}

void KeyDecoder::StartUtf8(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_left_ = 1;
    utf8_cp_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_left_ = 2;
    utf8_cp_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_left_ = 3;
    utf8_cp_ = byte & 0x07;
  } else {
    return;  // not a lead byte: dropped
  }
  state_ = State::kUtf8;
}

void KeyDecoder::InUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {  // broken sequence: dropped, the byte starts afresh
    state_ = State::kGround;
    Feed(byte, now_ms_);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  if (utf8_cp_ < 0x80) return;  // an overlong form of a control byte
  if (auto b = text::UnicodeToCp437(utf8_cp_)) Plain(*b);
}

void KeyDecoder::Tick(double now_ms) {
  if (state_ != State::kEsc && state_ != State::kCsi && state_ != State::kSs3 &&
      state_ != State::kLinuxFkey)
    return;
  if (now_ms - esc_at_ms_ < kEscTimeoutMs) return;
  State state = state_;
  bool alt_prefix = alt_prefix_;
  bool bare = seq_.empty();
  EndSequence();
  switch (state) {
    case State::kEsc:
      Plain(kEsc);
      if (alt_prefix) Plain(kEsc);
      break;
    case State::kCsi:  // ESC [ with nothing after it was Alt-[
      if (alt_prefix) Plain(kEsc);
      if (bare) Extended(scan::AltKey('['));
      break;
    case State::kSs3:  // ESC O with nothing after it was Alt-O
      if (alt_prefix) Plain(kEsc);
      if (bare) Extended(scan::AltKey('O'));
      break;
    default:
      break;  // an unfinished sequence is dropped
  }
}

std::optional<double> KeyDecoder::TimeoutLeftMs(double now_ms) const {
  if (state_ != State::kEsc && state_ != State::kCsi && state_ != State::kSs3 &&
      state_ != State::kLinuxFkey)
    return std::nullopt;
  double left = kEscTimeoutMs - (now_ms - esc_at_ms_);
  return left < 0 ? 0 : left;
}

std::optional<std::uint8_t> KeyDecoder::Next() {
  if (out_.empty()) return std::nullopt;
  std::uint8_t b = out_.front();
  out_.pop_front();
  return b;
}

void KeyDecoder::Extended(std::uint8_t scan) {
  out_.push_back(0);
  out_.push_back(scan);
}

}  // namespace host
