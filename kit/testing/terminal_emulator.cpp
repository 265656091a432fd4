/*
 * Draws a door's output with libvterm and reads it back as PC text cells. Feed turns high bytes
 * into UTF-8 for the emulator; Cells goes the other way, from each glyph and its colours to a code
 * page 437 byte and an attribute byte. Impl keeps its own copy of the size, which bounds the loops
 * in Cells, so Resize must change both it and libvterm's.
 */
#include "kit/testing/terminal_emulator.h"

#include <vterm.h>

#include <array>
#include <map>
#include <string>
#include <utility>

#include "text/cp437.h"

namespace kit::testing {
namespace {

// ANSI palette order to PC colour order.
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Defaults, RGB colours and palette entries from 16 up become 7 for the foreground and 0 for the
// background. Index 9 gives kAnsiToPc[1] + 8 = 12: the low three bits are remapped and the bright
// bit kept.
int PcColour(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return fg ? 7 : 0;
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx >= 16) return fg ? 7 : 0;
  return kAnsiToPc[c.indexed.idx & 7] + (c.indexed.idx & 8);
}

// A glyph back to its code page 437 byte; what the font lacks reads as "?".
std::uint8_t GlyphByte(std::uint32_t cp) {
  static const std::map<std::uint32_t, std::uint8_t> bytes = [] {
    std::map<std::uint32_t, std::uint8_t> m;
    // Counting down lets the lowest byte win when several share a code point, since the last
    // assignment stays.
    for (int b = 255; b >= 1; --b) m[text::Cp437ToUnicode(static_cast<unsigned char>(b))] = b;
    for (std::uint8_t b = 32; b < 127; ++b) m[b] = b;
    return m;
  }();
  auto it = bytes.find(cp);
  return it == bytes.end() ? '?' : it->second;
}

}  // namespace

struct TerminalEmulator::Impl {
  int columns;
  int rows;
  VTerm* vt;
  VTermScreen* screen;
  VTermState* state;
  std::function<void(std::string_view)> reply;
};

namespace {

// libvterm calls this while it parses input, so a reply goes out before Feed returns.
void SendReply(const char* bytes, std::size_t len, void* user) {
  auto& impl = *static_cast<TerminalEmulator::Impl*>(user);
  if (impl.reply) impl.reply(std::string_view(bytes, len));
}

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows)
    : impl_(std::make_unique<Impl>(
          Impl{columns, rows, vterm_new(rows, columns), nullptr, nullptr, {}})) {
  // Feed sends high bytes as UTF-8, which libvterm decodes only in this mode.
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->state = vterm_obtain_state(impl_->vt);
  vterm_screen_reset(impl_->screen, 1);
  vterm_output_set_callback(impl_->vt, SendReply, impl_.get());
}

void TerminalEmulator::OnReply(std::function<void(std::string_view)> reply) {
  impl_->reply = std::move(reply);
}

// The screen and state handles belong to the VTerm and go with it.
TerminalEmulator::~TerminalEmulator() {
  vterm_free(impl_->vt);
}

// The terminal's font is code page 437: a byte above 127 is its glyph, sent on as UTF-8;
// control bytes and escape sequences reach the emulator as they are.
void TerminalEmulator::Feed(std::string_view bytes) {
  std::string utf8;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80)
      utf8 += text::Cp437ToUtf8(b);
    else
      utf8.push_back(c);
  }
  vterm_input_write(impl_->vt, utf8.data(), utf8.size());
}

void TerminalEmulator::Resize(int columns, int rows) {
  impl_->columns = columns;
  impl_->rows = rows;
  vterm_set_size(impl_->vt, rows, columns);
}

std::vector<ScreenCell> TerminalEmulator::Cells() const {
  std::vector<ScreenCell> cells;
  cells.reserve(static_cast<std::size_t>(impl_->rows * impl_->columns));
  for (int row = 0; row < impl_->rows; ++row) {
    for (int col = 0; col < impl_->columns; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(impl_->screen, VTermPos{row, col}, &cell);
      int fg = PcColour(cell.fg, true);
      int bg = PcColour(cell.bg, false);
      if (cell.attrs.bold && fg < 8) fg += 8;
      if (cell.attrs.reverse) std::swap(fg, bg);
      // Bits 0-3 hold the foreground, 4-6 the background, 7 the blink. Bold ANSI red on blue: 1
      // maps to 4, plus 8 is 12, and 4 maps to 1, giving 0x1C, or 0x9C when blinking.
      const int colour = (fg & 0x0F) | (bg & 0x07) << 4 | (cell.attrs.blink ? 0x80 : 0);
      cells.push_back({cell.chars[0] == 0 ? std::uint8_t{' '} : GlyphByte(cell.chars[0]),
                       static_cast<std::uint8_t>(colour)});
    }
  }
  return cells;
}

int TerminalEmulator::columns() const {
  return impl_->columns;
}

int TerminalEmulator::rows() const {
  return impl_->rows;
}

int TerminalEmulator::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(impl_->state, &pos);
  // libvterm counts from 0.
  return pos.col + 1;
}

int TerminalEmulator::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(impl_->state, &pos);
  return pos.row + 1;
}

}  // namespace kit::testing
