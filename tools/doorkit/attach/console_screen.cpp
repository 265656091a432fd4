#include "tools/doorkit/attach/console_screen.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "text/cp437.h"

namespace host {
namespace {

// ANSI colour order (red is 1, blue 4) back to the PC's (blue is 1, red 4).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kHiddenCursor = 0x20;  // the cursor shape's start line bit

std::vector<int> Numbers(const std::string& params) {
  std::vector<int> n{0};
  for (char c : params) {
    if (c == ';') {
      n.push_back(0);
    } else if (c >= '0' && c <= '9' && n.back() < 10000) {
      n.back() = n.back() * 10 + (c - '0');
    }
  }
  return n;
}

// Every glyph a cell can show, back to its byte: the control bytes' glyphs too (the
// renderer draws them, never the controls themselves). Cell 0 shows a blank.
unsigned char ByteOf(char32_t cp) {
  static const std::unordered_map<char32_t, unsigned char> bytes = [] {
    std::unordered_map<char32_t, unsigned char> m;
    for (int b = 255; b >= 1; --b)
      m[text::Cp437ToUnicode(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
    return m;
  }();
  const auto it = bytes.find(cp);
  return it == bytes.end() ? ' ' : it->second;
}

}  // namespace

void ConsoleScreen::Feed(std::string_view drawing) {
  for (char ch : drawing) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kText:
        if (c == 0x1b) {
          state_ = State::kEsc;
        } else if (more_ > 0 && (c & 0xC0) == 0x80) {
          cp_ = (cp_ << 6) | (c & 0x3F);
          if (--more_ == 0) Glyph(cp_);
        } else if (c >= 0xF0) {
          cp_ = c & 0x07, more_ = 3;
        } else if (c >= 0xE0) {
          cp_ = c & 0x0F, more_ = 2;
        } else if (c >= 0xC0) {
          cp_ = c & 0x1F, more_ = 1;
        } else if (c >= 0x20 && c < 0x80) {
          more_ = 0;
          Glyph(c);
        }
        break;
      case State::kEsc:
        state_ = c == '[' ? State::kCsi : State::kText;
        params_.clear();
        break;
      case State::kCsi:
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::kText;
          Csi(static_cast<char>(c));
        } else if (params_.size() < 32) {
          params_ += static_cast<char>(c);
        }
        break;
    }
  }
}

void ConsoleScreen::Csi(char final_char) {
  if (!params_.empty() && params_[0] == '?') {
    if (params_ == "?25") {
      const bool hide = final_char == 'l';
      const std::uint8_t start = video_.cursor_start();
      video_.SetCursorShape(hide ? start | kHiddenCursor : start & ~kHiddenCursor,
                            video_.cursor_end());
    }
    return;
  }
  const std::vector<int> n = Numbers(params_);
  switch (final_char) {
    case 'H':
      row_ = n.size() > 0 && n[0] > 0 ? n[0] : 1;
      col_ = n.size() > 1 && n[1] > 0 ? n[1] : 1;
      video_.SetCursor(col_, row_);
      break;
    case 'J':
      if (n[0] == 2) {
        const int rows = video_.rows();
        for (int r = 1; r <= pc::TextVideo::kMaxRows; ++r)
          for (int col = 1; col <= pc::TextVideo::kColumns; ++col) video_.Put(col, r, ' ', 0x07);
        video_.SetRows(rows);
      }
      break;
    case 'm':
      Sgr();
      break;
    default:
      break;
  }
}

// The renderer's pen: 0, a foreground, a background, and 5 for blink; a background of 100
// and up is a bright one (the blink switch off).
void ConsoleScreen::Sgr() {
  int fg = attr_ & 0x0F, bg = (attr_ >> 4) & 0x07;
  bool blink = false, bright_bg = false;
  for (int v : Numbers(params_)) {
    if (v == 0) {
      fg = 7, bg = 0, blink = bright_bg = false;
    } else if (v >= 30 && v <= 37) {
      fg = kPcOfAnsi[v - 30];
    } else if (v >= 90 && v <= 97) {
      fg = kPcOfAnsi[v - 90] + 8;
    } else if (v >= 40 && v <= 47) {
      bg = kPcOfAnsi[v - 40];
    } else if (v >= 100 && v <= 107) {
      bg = kPcOfAnsi[v - 100], bright_bg = true;
    } else if (v == 5) {
      blink = true;
    }
  }
  if (bright_bg) video_.SetBlinkEnabled(false);
  attr_ = static_cast<std::uint8_t>(fg | bg << 4 | (blink || bright_bg ? pc::kAttrBlink : 0));
}

void ConsoleScreen::Glyph(char32_t cp) {
  if (col_ > pc::TextVideo::kColumns) return;  // autowrap is off: the last column stays
  video_.Put(col_, row_, ByteOf(cp), attr_);
  ++col_;
  // Where the terminal's cursor now is: the renderer moves it only when it is elsewhere.
  video_.SetCursor(std::min(col_, pc::TextVideo::kColumns), row_);
}

}  // namespace host
