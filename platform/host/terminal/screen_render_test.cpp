/*
 * Checks the renderer both by its exact bytes and by feeding them to a libvterm terminal and
 * reading back what it shows. RenderAll runs one pass, Terminal takes the bytes, and ExpectShows
 * compares one terminal cell with the same cell of the emulated screen. A pass holds only
 * differences from the one before, so a Terminal must get its renderer's passes in order. Tests of
 * later passes first render once to get the full drawing out of the way.
 */
#include "platform/host/terminal/screen_render.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "text/cp437.h"

namespace host {
namespace {

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Gives the terminal's palette index, bright colours from 8 up: PC colour 12 is 8 + 1 = 9.
int AnsiIndex(int pc_colour) {
  return pc_colour < 8 ? kAnsiOfPc[pc_colour] : 8 + kAnsiOfPc[pc_colour - 8];
}

// A terminal emulator standing in for the sysop's terminal.
class Terminal {
 public:
  // libvterm takes the rows first.
  Terminal(int cols, int rows) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  // The screen belongs to vt_ and goes with it.
  ~Terminal() { vterm_free(vt_); }
  void Write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int col, int row) {
    VTermScreenCell cell{};
    // Positions here count from 1 as in the emulated screen, libvterm's from 0.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  VTermPos Cursor() {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

void ExpectShows(Terminal& term, const pc::TextVideo& video, int col, int row) {
  VTermScreenCell cell = term.Cell(col, row);
  std::uint8_t ch = video.Char(col, row), attr = video.Attr(col, row);
  char32_t want = text::Cp437ToUnicode(ch);
  EXPECT_EQ(cell.chars[0], want) << "char " << int(ch) << " at " << col << "," << row;
  // The index means something only for a palette colour. A failed ASSERT leaves this helper, not
  // the test that called it.
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
  int fg = attr & 0x0F;
  int bg = video.blink_enabled() ? (attr >> 4) & 7 : attr >> 4;
  EXPECT_EQ(cell.fg.indexed.idx, AnsiIndex(fg)) << "attr " << int(attr);
  EXPECT_EQ(cell.bg.indexed.idx, AnsiIndex(bg)) << "attr " << int(attr);
  EXPECT_EQ(cell.attrs.blink, video.blink_enabled() && (attr & 0x80) ? 1u : 0u);
}

// Every character with every attribute, 256 cells a row pair at a time.
void FillPattern(pc::TextVideo& video) {
  // The 2000 cells bring up each character seven or eight times. As 7 is odd, 256 steps pass
  // through each attribute once, and i / 256 shifts the pairing each round: character 00h gets
  // attribute 00h at i = 0 and 01h at i = 256.
  for (int i = 0; i < 80 * 25; ++i) {
    int col = i % 80 + 1, row = i / 80 + 1;
    video.Put(col, row, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 + i / 256));
  }
}

std::string RenderAll(ScreenRenderer& r, const pc::TextVideo& video) {
  std::string out;
  r.Render(video, out);
  return out;
}

TEST(ScreenRenderer, TerminalShowsEveryGlyphAndColour) {
  for (bool blink : {true, false}) {
    pc::TextVideo video;
    video.SetBlinkEnabled(blink);
    FillPattern(video);
    ScreenRenderer r;
    r.SetTerminalSize(80, 25);
    Terminal term(80, 25);
    term.Write(RenderAll(r, video));
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) ExpectShows(term, video, col, row);
  }
}

TEST(ScreenRenderer, NoControlByteButItsOwnEscapes) {
  pc::TextVideo video;
  FillPattern(video);
  ScreenRenderer r;
  r.SetTerminalSize(80, 25);
  std::string out = RenderAll(r, video);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Unsigned, or UTF-8 bytes from 80h up could be negative and pass for control bytes.
    unsigned char b = out[i];
    if (b < 0x20 || b == 0x7F) {
      ASSERT_EQ(b, 0x1B) << "raw control byte at " << i;
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << "only CSI sequences at " << i;
    }
  }
  // C1 controls as UTF-8 (U+0080..U+009F) would be control sequences too.
  EXPECT_EQ(out.find("\xc2\x80"), std::string::npos);
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
}

TEST(ScreenRenderer, SecondPassDrawsOnlyTheChangedCell) {
  pc::TextVideo video;
  ScreenRenderer r;
  r.SetTerminalSize(80, 25);
  video.SetCursorShape(0x20, 0);  // hidden: the output is just the cell
  RenderAll(r, video);
  std::string out;
  EXPECT_FALSE(r.Render(video, out));
  EXPECT_EQ(out, "");
  video.Put(10, 3, 0x1B, 0x1E);  // an ESC byte in a cell is its glyph, an arrow
  EXPECT_TRUE(r.Render(video, out));
  // Attribute 1Eh is colour 14 on colour 1: 90 + 3 = 93 and 40 + 4 = 44.
  EXPECT_EQ(out, "\x1b[3;10H\x1b[0;93;44m\xe2\x86\x90");
  // The next cell along needs no cursor move and no colour change.
  out.clear();
  video.Put(11, 3, 'A', 0x1E);
  r.Render(video, out);
  EXPECT_EQ(out, "A");
}

TEST(ScreenRenderer, CursorFollowsPositionAndVisibility) {
  pc::TextVideo video;
  ScreenRenderer r;
  r.SetTerminalSize(80, 25);
  RenderAll(r, video);
  Terminal term(80, 25);
  video.SetCursor(17, 5);
  std::string out;
  r.Render(video, out);
  // The cursor was already visible, so the move comes alone.
  EXPECT_EQ(out, "\x1b[5;17H");
  out.clear();
  video.SetCursorShape(0x20, 0x07);
  r.Render(video, out);
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  video.SetCursorShape(6, 7);
  r.Render(video, out);
  // Hiding did not move the terminal's cursor, so showing it again needs no position.
  EXPECT_EQ(out, "\x1b[?25h");
}

TEST(ScreenRenderer, SmallTerminalGetsOnlyWhatFits) {
  pc::TextVideo video;
  video.Reset(50, false);
  FillPattern(video);
  // Outside the 60 by 20 terminal, so the renderer has to keep the cursor hidden.
  video.SetCursor(80, 50);
  ScreenRenderer r;
  r.SetTerminalSize(60, 20);
  Terminal term(60, 20);
  term.Write(RenderAll(r, video));
  for (int row = 1; row <= 20; ++row)
    for (int col = 1; col <= 60; ++col) ExpectShows(term, video, col, row);
  // Nothing scrolled or wrapped: the top row is still row 1 of the screen.
  EXPECT_EQ(term.Cell(1, 1).chars[0], U' ');
  // FillPattern puts character 01h in column 2; a scroll or a wrap would have moved it.
  EXPECT_EQ(term.Cell(2, 1).chars[0], U'\u263A');
}

TEST(ScreenRenderer, BlinkSwitchRedrawsWithBrightBackgrounds) {
  pc::TextVideo video;
  video.Put(1, 1, 'B', 0xC1);  // blinking blue on red, or blue on light red
  ScreenRenderer r;
  r.SetTerminalSize(80, 25);
  Terminal term(80, 25);
  term.Write(RenderAll(r, video));
  ExpectShows(term, video, 1, 1);
  // No cell changes here, so the redraw rests on the switch alone: background 4 with blink becomes
  // 12 without.
  video.SetBlinkEnabled(false);
  term.Write(RenderAll(r, video));
  ExpectShows(term, video, 1, 1);
  EXPECT_EQ(ScreenRenderer::AttrSequence(0xC1, false), "\x1b[0;34;101m");
  EXPECT_EQ(ScreenRenderer::AttrSequence(0xC1, true), "\x1b[0;34;41;5m");
}

TEST(ScreenRenderer, RowSwitchAndInvalidateRedrawEverything) {
  pc::TextVideo video;
  ScreenRenderer r;
  r.SetTerminalSize(80, 50);
  Terminal term(80, 50);
  video.Reset(50, false);
  FillPattern(video);
  for (int col = 1; col <= 80; ++col) video.Put(col, 40, 'z', 0x0A);
  term.Write(RenderAll(r, video));
  EXPECT_EQ(term.Cell(5, 40).chars[0], U'z');
  video.SetRows(25);
  term.Write(RenderAll(r, video));
  // An erased cell reads as 0 and a drawn blank as a space, so this shows a clear with nothing
  // drawn over it.
  EXPECT_EQ(term.Cell(5, 40).chars[0], 0u);  // below the 25 rows: cleared
  ExpectShows(term, video, 5, 20);
  term.Write("\x1b[2J");  // something scribbled on the terminal
  // The renderer cannot see the scribble: its shadow still matches the screen, and without this
  // call the next pass would add nothing.
  r.Invalidate();
  term.Write(RenderAll(r, video));
  ExpectShows(term, video, 5, 20);
}

TEST(ScreenRenderer, RestoreLeavesDefaultModesAndCursor) {
  char buf[ScreenRenderer::kRestoreMax];
  std::size_t n = ScreenRenderer::FormatRestore(buf, 7, 24);
  // The sequence takes the row before the column, so column 7, row 24 comes out as 24;7.
  EXPECT_EQ(std::string(buf, n), "\x1b[0m\x1b[?25h\x1b[?7h\x1b[24;7H");
}

}  // namespace
}  // namespace host
