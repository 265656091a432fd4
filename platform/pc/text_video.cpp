#include "platform/pc/text_video.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// `count` cells from `cell` on, four at a time where they fit.
void FillCells(std::uint8_t* cell, int count, std::uint8_t ch, std::uint8_t attr) {
  const std::uint8_t four[8] = {ch, attr, ch, attr, ch, attr, ch, attr};
  for (; count >= 4; count -= 4, cell += 8) std::memcpy(cell, four, 8);
  for (; count > 0; --count, cell += 2) {
    cell[0] = ch;
    cell[1] = attr;
  }
}

}  // namespace

void TextVideo::Reset(int rows, bool monochrome) {
  monochrome_ = monochrome;
  rows_ = rows == 50 ? 50 : 25;
  for (std::size_t i = 0; i < kBytes; i += 2) {
    mem_[i] = ' ';
    mem_[i + 1] = 0x07;
  }
  ring_origin_ = 0;
  PlaceRingRows();
  ring_rows_ = 0;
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
  return mem_[CellOffset(col, row)];
}

std::uint8_t TextVideo::Attr(int col, int row) const {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return 0;
  return mem_[CellOffset(col, row) + 1];
}

void TextVideo::Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return;
  std::size_t at = CellOffset(col, row);
  mem_[at] = ch;
  mem_[at + 1] = attr;
  ++generation_;
}

void TextVideo::Fill(int col, int row, int count, std::uint8_t ch, std::uint8_t attr) {
  if (col < 1 || col > kColumns || row < 1 || row > kMaxRows || count <= 0) return;
  const int n = std::min(count, kColumns - col + 1);
  FillCells(&mem_[CellOffset(col, row)], n, ch, attr);
  ++generation_;
}

void TextVideo::ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > kColumns || bottom > kMaxRows)
    return;
  const int width = right - left + 1;
  if (width == kColumns) {
    // Whole rows: the block turns one row on its ring; its top row becomes the bottom one.
    if (ring_top_ != top || ring_rows_ != bottom - top + 1) {
      Unroll();
      ring_top_ = top;
      ring_rows_ = bottom - top + 1;
    }
    if (++ring_origin_ == ring_rows_) ring_origin_ = 0;
    PlaceRingRows();
  } else {
    Unroll();
    for (int row = top; row < bottom; ++row)
      std::memmove(&mem_[CellOffset(left, row)], &mem_[CellOffset(left, row + 1)],
                   static_cast<std::size_t>(width) * 2);
  }
  FillCells(&mem_[CellOffset(left, bottom)], width, ' ', attr);
  ++generation_;
}

void TextVideo::Unroll() const {
  if (ring_origin_ == 0) return;
  // Stored from the block's top: its last `ring_origin_` rows, then its first ones.
  std::uint8_t* block = &mem_[static_cast<std::size_t>(ring_top_ - 1) * kRowBytes];
  const std::size_t head = static_cast<std::size_t>(ring_origin_) * kRowBytes;
  const std::size_t tail = static_cast<std::size_t>(ring_rows_ - ring_origin_) * kRowBytes;
  std::array<std::uint8_t, kBytes> moved;
  std::memcpy(moved.data(), block, head);
  std::memmove(block, block + head, tail);
  std::memcpy(block + tail, moved.data(), head);
  ring_origin_ = 0;
  PlaceRingRows();
}

// The block's rows from its first stored one down, then from the block's top.
void TextVideo::PlaceRingRows() const {
  std::uint16_t* offset = &row_offset_[static_cast<std::size_t>(ring_top_)];
  const auto top = static_cast<std::uint16_t>((ring_top_ - 1) * kRowBytes);
  auto at = static_cast<std::uint16_t>(top + ring_origin_ * kRowBytes);
  for (int i = ring_origin_; i < ring_rows_; ++i, at += kRowBytes) *offset++ = at;
  at = top;
  for (int i = 0; i < ring_origin_; ++i, at += kRowBytes) *offset++ = at;
}

void TextVideo::Poke(std::size_t offset, std::uint8_t value) {
  if (offset >= kBytes) return;
  mem_[StoredOffset(offset)] = value;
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
