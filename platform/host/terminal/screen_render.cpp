/*
 * Turns changes in the emulated screen into ANSI sequences appended to a string. Render first
 * compares generations, then DrawCells compares each cell that fits with the shadow, while the
 * tracked cursor and pen leave out moves and colours the terminal already has. The state is
 * updated as the output is built, so a caller that fails to deliver it whole must call Invalidate,
 * which makes the next pass clear and redraw.
 */
#include "platform/host/terminal/screen_render.h"

#include <algorithm>

#include "text/cp437.h"

namespace host {
namespace {

// PC colour order (blue is 1, red 4) to the ANSI order (red is 1, blue 4).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Writes into the caller's buffer with no allocation, which FormatRestore relies on. Negative
// numbers become 0.
std::size_t AppendNumber(char* buf, int n) {
  char digits[12];
  std::size_t len = 0;
  unsigned v = n < 0 ? 0 : static_cast<unsigned>(n);
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && len < sizeof digits);
  for (std::size_t i = 0; i < len; ++i) buf[i] = digits[len - 1 - i];
  return len;
}

void AppendCup(std::string& out, int col, int row) {
  char buf[32];
  std::size_t n = 0;
  buf[n++] = '\x1b';
  buf[n++] = '[';
  n += AppendNumber(buf + n, row);
  buf[n++] = ';';
  n += AppendNumber(buf + n, col);
  buf[n++] = 'H';
  out.append(buf, n);
}

}  // namespace

// The leading 0 resets the pen, so blink from the cell before does not carry over. With blink on,
// the top bit is blink and only three bits are background: C1h gives 34;41;5, but 34;101 with
// blink off.
std::string ScreenRenderer::AttrSequence(std::uint8_t attr, bool blink_enabled) {
  int fg = attr & 0x0F;
  int bg = blink_enabled ? (attr >> 4) & 0x07 : (attr >> 4) & 0x0F;
  std::string s = "\x1b[0;";
  s += std::to_string(fg < 8 ? 30 + kAnsiOfPc[fg] : 90 + kAnsiOfPc[fg - 8]);
  s += ';';
  s += std::to_string(bg < 8 ? 40 + kAnsiOfPc[bg] : 100 + kAnsiOfPc[bg - 8]);
  if (blink_enabled && (attr & 0x80)) s += ";5";
  s += 'm';
  return s;
}

void ScreenRenderer::SetTerminalSize(int cols, int rows) {
  term_cols_ = std::max(1, cols);
  term_rows_ = std::max(1, rows);
  Invalidate();
}

void ScreenRenderer::Invalidate() {
  cleared_ = false;
}

void ScreenRenderer::Forget() {
  // A real cell fills only the low 16 bits, so kUnknown differs from all of them and each cell
  // counts as changed.
  shadow_.fill(kUnknown);
  pen_ = kUnknown;
  at_col_ = at_row_ = 0;
}

void ScreenRenderer::MoveTo(int col, int row, std::string& out) {
  if (at_col_ == col && at_row_ == row) return;
  AppendCup(out, col, row);
  at_col_ = col;
  at_row_ = row;
}

bool ScreenRenderer::DrawCells(const pc::TextVideo& video, std::string& out) {
  bool drew = false;
  int rows = std::min(video.rows(), term_rows_);
  int cols = std::min(pc::TextVideo::kColumns, term_cols_);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      std::uint8_t ch = video.Char(col, row);
      std::uint8_t attr = video.Attr(col, row);
      std::uint32_t cell = ch | (attr << 8);
      // The stride is the full 80 columns even on a narrower terminal: (10, 3) is entry 2 * 80 + 9
      // = 169.
      std::uint32_t& shown = shadow_[(row - 1) * pc::TextVideo::kColumns + (col - 1)];
      if (shown == cell) continue;
      if (!drew && cursor_visible_ != 0) out += "\x1b[?25l";  // no cursor flicker while drawing
      drew = true;
      cursor_visible_ = 0;
      MoveTo(col, row, out);
      if (pen_ != attr) {
        out += AttrSequence(attr, blink_enabled_);
        pen_ = attr;
      }
      text::AppendUtf8(out, text::Cp437ToUnicode(ch));
      shown = cell;
      // At the last column the terminal's cursor stays put (autowrap is off).
      at_col_ = col < term_cols_ ? col + 1 : 0;
    }
  }
  return drew;
}

bool ScreenRenderer::Render(const pc::TextVideo& video, std::string& out) {
  if (cleared_ && generation_ == video.generation()) return false;
  std::size_t start = out.size();
  if (!cleared_ || video.rows() != rows_) {
    Forget();
    out += "\x1b[0m\x1b[2J";
    cleared_ = true;
    rows_ = video.rows();
    // -1 is neither shown nor hidden, so the visibility is sent again either way.
    cursor_visible_ = -1;
    cursor_col_ = cursor_row_ = 0;
  }
  if (video.blink_enabled() != blink_enabled_) {
    blink_enabled_ = video.blink_enabled();
    // The switch changes what the top attribute bit means, so unchanged cells may need other
    // colours.
    shadow_.fill(kUnknown);
    pen_ = kUnknown;
  }
  generation_ = video.generation();
  bool drew = DrawCells(video, out);

  int col = video.cursor_col(), row = video.cursor_row();
  bool visible = !video.cursor_hidden() && col <= term_cols_ && row <= term_rows_;
  if (visible && (drew || col != cursor_col_ || row != cursor_row_ || cursor_visible_ != 1)) {
    MoveTo(col, row, out);
    if (cursor_visible_ != 1) out += "\x1b[?25h";
  } else if (!visible && cursor_visible_ != 0) {
    out += "\x1b[?25l";
  }
  cursor_visible_ = visible ? 1 : 0;
  cursor_col_ = col;
  cursor_row_ = row;
  return out.size() != start;
}

// Needs at most 17 bytes of modes, two numbers of 10 digits, ';' and 'H': 39 in all, within
// kRestoreMax. No NUL is added.
std::size_t ScreenRenderer::FormatRestore(char* buf, int col, int row) {
  static constexpr char kModes[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[";
  std::size_t n = 0;
  for (const char* p = kModes; *p; ++p) buf[n++] = *p;
  n += AppendNumber(buf + n, row < 1 ? 1 : row);
  buf[n++] = ';';
  n += AppendNumber(buf + n, col < 1 ? 1 : col);
  buf[n++] = 'H';
  return n;
}

}  // namespace host
