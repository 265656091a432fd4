#include "platform/pc/text_video.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// `count` cells from `cell` on, eight at a time where they fit.
void FillCells(std::uint8_t* cell, int count, std::uint8_t ch, std::uint8_t attr) {
  const std::uint8_t pair[2] = {ch, attr};
  std::uint16_t one;
  std::memcpy(&one, pair, 2);
  const std::uint64_t four = one * 0x0001000100010001ull;  // the cell in each 16-bit lane
  const std::uint64_t eight[2] = {four, four};
  for (; count >= 8; count -= 8, cell += 16) std::memcpy(cell, eight, 16);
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
  PlaceRingRowsInOrder();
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
  // Going from 50 to 25 rows moves a cursor on row 40 to row 25; the cells below keep their
  // contents.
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
    // Each row is now stored where the row below it was, the bottom one where the top was.
    std::uint16_t* offset = &row_offset_[static_cast<std::size_t>(top)];
    const std::uint16_t top_offset = offset[0];
    std::memmove(offset, offset + 1, static_cast<std::size_t>(ring_rows_ - 1) * sizeof *offset);
    offset[ring_rows_ - 1] = top_offset;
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
  PlaceRingRowsInOrder();
}

// The ring's rows stored in screen order again.
void TextVideo::PlaceRingRowsInOrder() const {
  for (int row = ring_top_; row < ring_top_ + ring_rows_; ++row)
    row_offset_[static_cast<std::size_t>(row)] = static_cast<std::uint16_t>((row - 1) * kRowBytes);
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
