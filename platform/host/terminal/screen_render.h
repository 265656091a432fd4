// Draws the emulated text screen on an ANSI terminal: code page 437 glyphs in UTF-8, the
// 16 PC colours, blink or bright backgrounds as the blink switch says, the cursor. A
// shadow copy of what the terminal shows keeps each pass to the cells that changed. Only
// the renderer's own escape sequences reach the terminal: a control byte in a cell is
// drawn as its glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/text_video.h"

namespace host {

class ScreenRenderer {
 public:
  // The terminal's size; cells outside it are not drawn. Forces a full redraw.
  void SetTerminalSize(int cols, int rows);
  // Forget what the terminal shows: the next pass clears it and draws every cell.
  void Invalidate();

  // Appends to `out` what brings the terminal to the screen's state; false when the
  // terminal already shows it.
  bool Render(const pc::TextVideo& video, std::string& out);

  // Terminal modes for the run (no autowrap, so the last column never scrolls) and the
  // way back: default colours, cursor shown, autowrap on, the cursor at (col, row).
  static constexpr const char* kEnterModes = "\x1b[?7l";
  // Writes the way back into buf (at least kRestoreMax bytes, no allocation, so a
  // signal handler may use it); returns its length.
  static constexpr std::size_t kRestoreMax = 48;
  static std::size_t FormatRestore(char* buf, int col, int row);

  // The SGR sequence for a cell attribute.
  static std::string AttrSequence(std::uint8_t attr, bool blink_enabled);

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  void Forget();
  void MoveTo(int col, int row, std::string& out);
  bool DrawCells(const pc::TextVideo& video, std::string& out);

  int term_cols_ = 80;
  int term_rows_ = 25;
  bool cleared_ = false;  // the terminal was cleared since the last Invalidate
  std::uint64_t generation_ = 0;
  int rows_ = 0;
  bool blink_enabled_ = true;
  std::array<std::uint32_t, pc::TextVideo::kColumns * pc::TextVideo::kMaxRows> shadow_{};
  // Where the terminal's cursor and pen are; 0 / kUnknown when not known.
  int at_col_ = 0, at_row_ = 0;
  std::uint32_t pen_ = kUnknown;
  int cursor_col_ = 0, cursor_row_ = 0;
  int cursor_visible_ = -1;
};

}  // namespace host
