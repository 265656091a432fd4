// The local screen against a reference terminal: real ANSI art drawn by the emulator and
// by libvterm, compared cell by cell.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/output/ansi_screen.h"
#include "kit/testing/test_door.h"
#include "text/cp437.h"

namespace kit {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
};
using Screen = std::array<std::array<Cell, kColumns>, kRows>;

std::string ReadArt(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string bytes = s.str();
  // Art ends at the first ^Z; the SAUCE record after it is metadata, not screen.
  if (auto eof = bytes.find('\x1a'); eof != std::string::npos) bytes.resize(eof);
  return bytes;
}

Screen DrawLocally(const std::string& art) {
  testing::TestDoor door;
  door.run.state().ScreenRows = kRows;
  door.run.info.SetU8(DoorInfo::kPageLength, kRows);
  door.machine.console.ResetTextMode();
  AnsiReset(door.run);
  for (char ch : art) AnsiPutChar(door.run, static_cast<std::uint8_t>(ch));
  Screen screen;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col)
      screen[row][col] = {door.machine.video.Char(col + 1, row + 1),
                          door.machine.video.Attr(col + 1, row + 1)};
  return screen;
}

// ANSI palette order to PC colour order.
constexpr std::array<std::uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return fg ? 7 : 0;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  int idx = c.indexed.idx;
  if (idx >= 16) return -1;
  return kAnsiToPc[idx & 7] + (idx & 8);
}

// The art split into what a terminal takes as one piece: an escape sequence, or a byte.
std::vector<std::string> Pieces(const std::string& art) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < art.size();) {
    std::size_t n = 1;
    if (art[i] == '\x1b' && i + 1 < art.size()) {
      n = 2;
      if (art[i + 1] == '[') {
        while (i + n < art.size() && (art[i + n] < 0x40 || art[i + n] > 0x7E)) ++n;
        n = std::min(n + 1, art.size() - i);
      }
    }
    pieces.push_back(art.substr(i, n));
    i += n;
  }
  return pieces;
}

class Reference {
 public:
  Reference() : vt_(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  int CursorColumn() {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col;
  }
  // Runs `piece` with the background set to black, then gives the pen its colour back.
  void WithBlackBackground(std::string_view piece) {
    VTermValue bg;
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &bg);
    Feed("\x1b[49m");
    Feed(piece);
    if (VTERM_COLOR_IS_INDEXED(&bg.color) && bg.color.indexed.idx < 8)
      Feed("\x1b[" + std::to_string(40 + bg.color.indexed.idx) + "m");
  }
  Screen Cells();

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
};

// Every glyph back to its byte, the control bytes' pictures included.
std::uint8_t GlyphByte(std::uint32_t cp) {
  static const std::map<std::uint32_t, std::uint8_t> bytes = [] {
    std::map<std::uint32_t, std::uint8_t> m;
    for (int b = 255; b >= 1; --b) m[text::Cp437ToUnicode(static_cast<unsigned char>(b))] = b;
    return m;
  }();
  auto it = bytes.find(cp);
  return it == bytes.end() ? '?' : it->second;
}

Screen Reference::Cells() {
  Screen screen;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
      std::uint8_t ch = ' ';
      if (cell.chars[0] != 0) ch = GlyphByte(cell.chars[0]);
      int fg = PcColour(cell.fg, true);
      int bg = PcColour(cell.bg, false);
      if (cell.attrs.bold && fg < 8) fg += 8;
      if (cell.attrs.reverse) std::swap(fg, bg);
      std::uint8_t attr =
          static_cast<std::uint8_t>((fg & 0x0F) | (bg & 0x07) << 4 | (cell.attrs.blink ? 0x80 : 0));
      screen[row][col] = {ch, attr};
    }
  }
  return screen;
}

// A cursor position beyond column 80 or below the last row: a VT terminal clamps it.
bool OffScreen(const std::string& piece) {
  char final_char = piece.back();
  if (piece.size() < 3 || piece[1] != '[' || (final_char != 'H' && final_char != 'f')) return false;
  int row = 0, col = 0;
  std::sscanf(piece.c_str() + 2, "%d;%d", &row, &col);
  return row > kRows || col > kColumns;
}

bool Interpreted(unsigned char ch) {
  return ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13;
}

// What a caller's ANSI terminal shows: libvterm fed the art, code page 437 as UTF-8.
// With `pc_console`, the reference also follows the documented ways in which the local
// screen, a PC text console, differs from a VT-style terminal:
// - writing in column 80 wraps at once (no deferred wrap), scrolling on the last row;
// - control bytes other than BEL, BS, HT, LF and CR are drawn as their glyphs (VT goes
//   home, FF clears);
// - line feed, carriage return and the erase commands work in black, not in the current
//   background;
// - ESC[2J also puts the cursor home, as BBS terminals do;
// - a cursor position beyond column 80 or the caller's last line is ignored.
Screen DrawReference(const std::string& art, bool pc_console) {
  Reference ref;
  for (const std::string& piece : Pieces(art)) {
    unsigned char first = static_cast<unsigned char>(piece[0]);
    if (!pc_console) {
      if (piece.size() == 1 && first >= 0x80)
        ref.Feed(text::Cp437ToUtf8(first));
      else
        ref.Feed(piece);
      continue;
    }
    if (piece.size() > 1) {
      char final_char = piece.back();
      if (OffScreen(piece)) continue;
      if (piece[1] == '[' && (final_char == 'J' || final_char == 'K'))
        ref.WithBlackBackground(piece + (piece == "\x1b[2J" ? "\x1b[H" : ""));
      else
        ref.Feed(piece);
    } else if (first == 10 || first == 13) {
      ref.WithBlackBackground(piece);
    } else if (first == 11) {
      ref.Feed("\x1b[H");
    } else if (first == 12) {
      ref.WithBlackBackground("\x1b[2J\x1b[H");
    } else if (Interpreted(first)) {
      ref.Feed(piece);
    } else {
      bool last_column = ref.CursorColumn() == kColumns - 1;
      ref.Feed(first < 0x20 || first >= 0x80 ? text::Cp437ToUtf8(first) : piece);
      if (last_column) ref.Feed("\r\n");
    }
  }
  return ref.Cells();
}

bool Blank(std::uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 0xFF;
}

// Cells look alike when glyph and background agree, and the foreground too unless the
// glyph is blank.
bool LookAlike(const Cell& a, const Cell& b) {
  if (a.ch != b.ch) return false;
  if ((a.attr & 0xF0) != (b.attr & 0xF0)) return false;
  return Blank(a.ch) || (a.attr & 0x0F) == (b.attr & 0x0F);
}

struct Agreement {
  long same = 0;
  long cells = 0;
  double percent() const { return cells ? 100.0 * same / cells : 0; }
  void Add(const Screen& a, const Screen& b) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) same += LookAlike(a[r][c], b[r][c]);
    cells += kRows * kColumns;
  }
};

void Dump(const Screen& ours, const Screen& ref) {
  for (int r = 0; r < kRows; ++r) {
    std::string a, b, m;
    for (int c = 0; c < kColumns; ++c) {
      a += text::Cp437ToUtf8(ours[r][c].ch);
      b += text::Cp437ToUtf8(ref[r][c].ch);
      m += LookAlike(ours[r][c], ref[r][c]) ? '.' : (ours[r][c].ch != ref[r][c].ch ? 'C' : 'A');
    }
    std::printf("%2d L %s\n   R %s\n   %s\n", r + 1, a.c_str(), b.c_str(), m.c_str());
  }
}

std::vector<std::filesystem::path> Corpus() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(DOORKIT_ANSI_DATA))
    if (e.path().extension() == ".ans") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// ANSI_DUMP=<file name> shows both screens of that file and where they differ.
TEST(AnsiConformance, ArtLooksAsOnACallersTerminal) {
  std::vector<std::filesystem::path> files = Corpus();
  ASSERT_GE(files.size(), 10u);
  const char* dump = std::getenv("ANSI_DUMP");
  Agreement raw_all, pc_all;
  std::printf("%-20s %9s %9s\n", "file", "as-is", "allowing");
  for (const auto& f : files) {
    std::string art = ReadArt(f);
    Screen ours = DrawLocally(art);
    Agreement raw, pc;
    raw.Add(ours, DrawReference(art, false));
    Screen ref = DrawReference(art, true);
    pc.Add(ours, ref);
    raw_all.Add(ours, DrawReference(art, false));
    pc_all.Add(ours, ref);
    std::printf("%-20s %8.2f%% %8.2f%%\n", f.filename().c_str(), raw.percent(), pc.percent());
    if (dump && f.filename() == dump) Dump(ours, ref);
    EXPECT_EQ(pc.same, pc.cells) << f.filename() << " differs beyond the documented differences";
  }
  std::printf("%-20s %8.2f%% %8.2f%%  of %ld cells\n", "all", raw_all.percent(), pc_all.percent(),
              pc_all.cells);
  EXPECT_GE(raw_all.percent(), 90.0);
}

}  // namespace
}  // namespace kit
