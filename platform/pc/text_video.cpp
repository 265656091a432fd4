#include "platform/pc/text_video.h"

#include <algorithm>

namespace pc {

void TextVideo::Reset(int rows, bool monochrome) {
  monochrome_ = monochrome;
  rows_ = rows == 50 ? 50 : 25;
  for (std::size_t i = 0; i < kBytes; i += 2) {
    mem_[i] = ' ';
    mem_[i + 1] = 0x07;
  }
  cursor_col_ = cursor_row_ = 1;
  cursor_start_ = 6;
  cursor_end_ = 7;
  border_ = 0;
  blink_enabled_ = true;
  ++generation_;
}

void TextVideo::SetRows(int rows) {
  rows_ = rows == 50 ? 50 : 25;
  if (cursor_row_ > rows_) cursor_row_ = rows_;
  ++generation_;
}

void TextVideo::SetMonochrome(bool monochrome) {
  monochrome_ = monochrome;
  ++generation_;
}

std::uint8_t TextVideo::Char(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return 0;
  return mem_[((row - 1) * kColumns + (col - 1)) * 2];
}

std::uint8_t TextVideo::Attr(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return 0;
  return mem_[((row - 1) * kColumns + (col - 1)) * 2 + 1];
}

void TextVideo::Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return;
  std::size_t at = ((row - 1) * kColumns + (col - 1)) * 2;
  mem_[at] = ch;
  mem_[at + 1] = attr;
  ++generation_;
}

void TextVideo::Fill(int col, int row, int count, std::uint8_t ch, std::uint8_t attr) {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows || count <= 0) return;
  const int n = std::min(count, kColumns - col + 1);
  std::uint8_t* cell = &mem_[static_cast<std::size_t>((row - 1) * kColumns + (col - 1)) * 2];
  for (int i = 0; i < n; ++i, cell += 2) {
    cell[0] = ch;
    cell[1] = attr;
  }
  ++generation_;
}

void TextVideo::Poke(std::size_t offset, std::uint8_t value) {
  if (offset >= kBytes) return;
  mem_[offset] = value;
  ++generation_;
}

void TextVideo::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  ++generation_;
}

void TextVideo::SetBorder(std::uint8_t colour) {
  border_ = colour;
  ++generation_;
}

void TextVideo::SetBlinkEnabled(bool on) {
  blink_enabled_ = on;
  ++generation_;
}

}  // namespace pc
