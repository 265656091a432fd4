// Text video memory of the PC: 80 columns by 25 or 50 rows, two bytes a cell (character,
// attribute), at segment B800h (B000h on a monochrome adapter), with the hardware cursor,
// its shape, the border (overscan) colour and the blink/bright-background switch.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

// A cell's attribute byte: foreground in bits 0..3, background in bits 4..6, and bit 7
// blink (or a bright background, as the video BIOS sets it).
inline constexpr std::uint8_t kAttrForeground = 0x0F;
inline constexpr std::uint8_t kAttrBackground = 0x70;
inline constexpr std::uint8_t kAttrBlink = 0x80;

class TextVideo {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 50;
  static constexpr std::uint16_t kColourSegment = 0xB800;
  static constexpr std::uint16_t kMonoSegment = 0xB000;
  static constexpr std::size_t kBytes = kColumns * kMaxRows * 2;

  // Power-on: 25 rows, colour, blank cells in light grey on black.
  TextVideo() { Reset(25, false); }
  void Reset(int rows, bool monochrome);

  int rows() const { return rows_; }
  bool monochrome() const { return monochrome_; }
  std::uint16_t segment() const { return monochrome_ ? kMonoSegment : kColourSegment; }
  void SetRows(int rows);
  // Which adapter the PC has: only where the door finds the text memory changes (B000h
  // or B800h); the cells, the cursor and the mode stay as they are.
  void SetMonochrome(bool monochrome);

  // Cells by screen position, column and row from 1; outside the screen reads 0 and
  // writes nothing.
  std::uint8_t Char(int col, int row) const;
  std::uint8_t Attr(int col, int row) const;
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr);
  // The characters in consecutive cells of one row from `col`, all in `attr`; the cells
  // past the screen's edge are not written.
  void PutRun(int col, int row, std::string_view chars, std::uint8_t attr) {
    if (col < 1 || col > kColumns || row < 1 || row > kMaxRows) return;
    std::size_t n =
        std::min<std::size_t>(chars.size(), static_cast<std::size_t>(kColumns - col + 1));
    std::uint8_t* cell = &mem_[CellOffset(col, row)];
    for (std::size_t i = 0; i < n; ++i, cell += 2) {
      cell[0] = static_cast<std::uint8_t>(chars[i]);
      cell[1] = attr;
    }
    ++generation_;
  }
  // The characters from the cursor on in its row, all in `attr`, and the cursor after
  // them: the caller has made sure that they end before the row's last column.
  void PutRunAtCursor(std::string_view chars, std::uint8_t attr) {
    std::uint8_t* cell = &mem_[CellOffset(cursor_col_, cursor_row_)];
    for (char ch : chars) {
      *cell++ = static_cast<std::uint8_t>(ch);
      *cell++ = attr;
    }
    cursor_col_ += static_cast<int>(chars.size());
    ++generation_;
  }
  // As PutRunAtCursor, the characters at the front of `chars` that `drawn` marks: how
  // many. The cursor stays put when the first is not one.
  std::size_t PutRunAtCursorWhile(std::string_view chars, std::uint8_t attr,
                                  const std::array<bool, 256>& drawn) {
    std::uint8_t* cell = &mem_[CellOffset(cursor_col_, cursor_row_)];
    std::size_t n = 0;
    for (; n < chars.size() && drawn[static_cast<std::uint8_t>(chars[n])]; ++n, cell += 2) {
      cell[0] = static_cast<std::uint8_t>(chars[n]);
      cell[1] = attr;
    }
    cursor_col_ += static_cast<int>(n);
    ++generation_;
    return n;
  }
  // `count` cells of one row from `col` set to `ch` in `attr`, as far as the screen's edge.
  void Fill(int col, int row, int count, std::uint8_t ch, std::uint8_t attr);
  // The rows from `top` to `bottom` of the columns `left` to `right` move up one row; the
  // bottom row is blank in `attr`. Positions from 1, inside the screen.
  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr);

  // Video memory as the door addresses it: byte offsets from the segment start. A span
  // holds the cells in screen order until the next change.
  std::uint8_t Peek(std::size_t offset) const {
    return offset < kBytes ? mem_[StoredOffset(offset)] : 0;
  }
  void Poke(std::size_t offset, std::uint8_t value);
  std::span<const std::uint8_t> memory() const {
    Unroll();
    return mem_;
  }
  std::span<std::uint8_t> mutable_memory() {
    Unroll();
    ++generation_;
    return mem_;
  }

  // Hardware cursor on the whole screen, column and row from 1.
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  void SetCursor(int col, int row) {
    if (col < 1 || col > kColumns || row < 1 || row > rows_) return;
    cursor_col_ = col;
    cursor_row_ = row;
    ++generation_;
  }
  std::uint8_t cursor_start() const { return cursor_start_; }
  std::uint8_t cursor_end() const { return cursor_end_; }
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  bool cursor_hidden() const { return (cursor_start_ & 0x20) != 0; }

  std::uint8_t border() const { return border_; }
  void SetBorder(std::uint8_t colour);
  // true: attribute bit 7 blinks; false: it selects a bright background.
  bool blink_enabled() const { return blink_enabled_; }
  void SetBlinkEnabled(bool on);

  // Rises on every change, so a renderer can tell when to look again.
  std::uint64_t generation() const { return generation_; }

 private:
  static constexpr std::size_t kRowBytes = kColumns * 2;

  // Where a cell is stored: a scrolled block of whole rows is kept as a ring, its first
  // row `ring_origin_` rows down in the block, so that a scroll moves no cells. Each
  // row's place is kept in `row_offset_`.
  std::size_t CellOffset(int col, int row) const {
    return row_offset_[static_cast<std::size_t>(row)] + static_cast<std::size_t>(col - 1) * 2;
  }
  std::size_t StoredOffset(std::size_t offset) const {
    return row_offset_[offset / kRowBytes + 1] + offset % kRowBytes;
  }
  void PlaceRingRowsInOrder() const;
  // The ring's rows put back in screen order (the memory is then as a reader sees it).
  void Unroll() const;

  // Mutable: a reader of the whole memory has the ring unrolled first.
  mutable std::array<std::uint8_t, kBytes> mem_{};
  mutable int ring_top_ = 1;
  mutable int ring_rows_ = 0;
  mutable int ring_origin_ = 0;
  mutable std::array<std::uint16_t, kMaxRows + 1> row_offset_ = [] {
    std::array<std::uint16_t, kMaxRows + 1> t{};
    for (int row = 1; row <= kMaxRows; ++row)
      t[static_cast<std::size_t>(row)] = static_cast<std::uint16_t>((row - 1) * kRowBytes);
    return t;
  }();
  int rows_ = 25;
  bool monochrome_ = false;
  int cursor_col_ = 1;
  int cursor_row_ = 1;
  std::uint8_t cursor_start_ = 6;
  std::uint8_t cursor_end_ = 7;
  std::uint8_t border_ = 0;
  bool blink_enabled_ = true;
  std::uint64_t generation_ = 0;
};

}  // namespace pc
