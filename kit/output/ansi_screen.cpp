#include "kit/output/ansi_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "kit/output/ansi_parser.h"
#include "kit/output/local_screen.h"
#include "platform/pc/text_video.h"
#include "text/control_chars.h"

namespace kit {

namespace {

constexpr int kColumns = pc::TextVideo::kColumns;
constexpr int kTabStop = 8;

// ANSI colours 0..7 (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
constexpr std::array<std::uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kBright = 8;
constexpr std::uint8_t kBlinking = 16;

pc::Console& Con(DoorRun& run) {
  return run.machine.console;
}
int WindowRows(const pc::Console& c) {
  return c.window_bottom() - c.window_top() + 1;
}
bool IsDigit(std::uint8_t ch) {
  return ch >= '0' && ch <= '9';
}

std::int16_t CountOrOne(DoorRun& run, std::uint8_t final_char) {
  std::int16_t n = AnsiNextParam(run, final_char);
  return n == -1 ? 1 : n;
}

// The moves by a count of rows or columns, stopping at the window's edges.
void MoveUp(pc::Console& c, int n) {
  int y = c.WhereY();
  c.GotoXY(c.WhereX(), y - n >= 1 ? y - n : 1);
}
void MoveDown(pc::Console& c, int n) {
  c.GotoXY(c.WhereX(), std::min(c.WhereY() + n, WindowRows(c)));
}
void MoveForward(pc::Console& c, int n) {
  c.GotoXY(std::min(c.WhereX() + n, kColumns), c.WhereY());
}
void MoveBack(pc::Console& c, int n) {
  c.GotoXY(std::max(c.WhereX() - n, 1), c.WhereY());
}

using Move = void (*)(pc::Console&, int);

// Each command takes its parameters first: a parameter that is drawn literally moves the
// cursor before the command reads it.
void CursorMove(DoorRun& run, std::uint8_t final_char, Move move) {
  int n = CountOrOne(run, final_char);
  move(Con(run), n);
}
// One plain function per command: the command table's check against the parser's finals
// is a constant expression only over plain functions' addresses.
void CursorUp(DoorRun& run, std::uint8_t final_char) {
  CursorMove(run, final_char, MoveUp);
}
void CursorDown(DoorRun& run, std::uint8_t final_char) {
  CursorMove(run, final_char, MoveDown);
}
void CursorForward(DoorRun& run, std::uint8_t final_char) {
  CursorMove(run, final_char, MoveForward);
}
void CursorBack(DoorRun& run, std::uint8_t final_char) {
  CursorMove(run, final_char, MoveBack);
}

// The count of a move whose first field AnsiNextParam reads without drawing anything: no
// parameters, or one or two digits first; -1 for any other.
int ShortCount(std::string_view params) {
  if (params.empty()) return 1;
  if (!IsDigit(params[0])) return -1;
  int n = params[0] - '0';
  if (params.size() == 1 || params[1] == ';') return n;
  n = n * 10 + (params[1] - '0');
  return params.size() == 2 || params[2] == ';' ? n : -1;
}

// Rows beyond the caller's screen length are not addressable; rows below the window
// leave the cursor where it is (the console ignores them).
void CursorPosition(DoorRun& run, std::uint8_t final_char) {
  int row = std::max<int>(AnsiNextParam(run, final_char), 1);
  int col = std::max<int>(AnsiNextParam(run, final_char), 1);
  if (col > kColumns || row > run.info.PageLength()) return;
  Con(run).GotoXY(col, row);
}

void BlankRows(pc::Console& c, int first, int last) {
  for (int row = first; row <= last; ++row) {
    c.GotoXY(1, row);
    c.ClrEol();
  }
}

void EraseDisplay(DoorRun& run, std::uint8_t final_char) {
  std::int16_t n = AnsiNextParam(run, final_char);
  pc::Console& c = Con(run);
  if (n == 2) {
    c.TextBackground(0);
    ClearLocalScreen(run);
    return;
  }
  if (n != 0 && n != 1) return;
  c.TextBackground(0);
  int x = c.WhereX();
  int y = c.WhereY();
  if (n == 0)
    BlankRows(c, y, std::min<int>(run.info.PageLength(), WindowRows(c)));
  else
    BlankRows(c, 1, y);
  c.GotoXY(x, y);
}

// Parameters are not read: every form erases to the end of the row.
void EraseLine(DoorRun& run, std::uint8_t) {
  pc::Console& c = Con(run);
  c.TextBackground(0);
  c.ClrEol();
}

// The attributes a rendition sets, packed in one word so that each rendition is one mask
// and one set of bits: the foreground in bits 0..15, the background in 16..31, and the
// flags changed, bold, blink and reverse in one byte each from bit 32 on.
using Attributes = std::uint64_t;
constexpr Attributes kForeground = 0xFFFF;
constexpr Attributes kBackground = Attributes{0xFFFF} << 16;
constexpr Attributes kChanged = Attributes{1} << 32;
constexpr Attributes kBold = Attributes{1} << 40;
constexpr Attributes kBlink = Attributes{1} << 48;
constexpr Attributes kReverse = Attributes{1} << 56;

// The emulator keeps them in the same order, a byte for each flag, so the word is a copy
// of its bytes.
constexpr std::size_t kAttributesAt = offsetof(AnsiState, foreground);
static_assert(std::endian::native == std::endian::little && std::is_standard_layout_v<AnsiState>);
static_assert(offsetof(AnsiState, background) == kAttributesAt + 2 &&
              offsetof(AnsiState, changed) == kAttributesAt + 4 &&
              offsetof(AnsiState, bold) == kAttributesAt + 5 &&
              offsetof(AnsiState, blink) == kAttributesAt + 6 &&
              offsetof(AnsiState, reverse) == kAttributesAt + 7);

Attributes AttributesOf(const AnsiState& a) {
  Attributes t;
  std::memcpy(&t, reinterpret_cast<const unsigned char*>(&a) + kAttributesAt, sizeof t);
  return t;
}
void StoreAttributes(AnsiState& a, Attributes t) {
  std::memcpy(reinterpret_cast<unsigned char*>(&a) + kAttributesAt, &t, sizeof t);
}

// What each rendition from 0 to 99 does to the attributes: the bits it keeps, then the
// bits it sets. 0 resets all but the changed mark; 38 and 39 name no colour but still
// mark the attributes as changed; numbers not named here do nothing.
struct Rendition {
  Attributes keep = ~Attributes{0};
  Attributes set = 0;
};
constexpr std::array<Rendition, 100> kRenditions = [] {
  std::array<Rendition, 100> t{};
  t[0] = {kChanged, 7};
  t[1].set = kBold | kChanged;
  t[5].set = kBlink | kChanged;
  t[7].set = kReverse | kChanged;
  for (int n = 30; n <= 37; ++n) t[n] = {~kForeground, kAnsiToPc[n - 30] | kChanged};
  t[38].set = t[39].set = kChanged;
  for (int n = 40; n <= 47; ++n)
    t[n] = {~kBackground, Attributes{kAnsiToPc[n - 40]} << 16 | kChanged};
  return t;
}();

// A number of one or two digits.
void ApplyRendition(Attributes& t, int n) {
  const Rendition& r = kRenditions[static_cast<std::size_t>(n)];
  t = (t & r.keep) | r.set;
}
void ApplyRendition(AnsiState& a, int n) {
  Attributes t = AttributesOf(a);
  ApplyRendition(t, n);
  StoreAttributes(a, t);
}

// The fields of a rendition applied one by one: an empty field is 0, and the empty
// fields after the last digit do not count. False at a field of three digits or more,
// where the fields before it have been applied.
bool ApplyFields(Attributes& a, std::string_view params) {
  const char* at = params.data();
  const char* const end = at + params.size();
  bool empty_field = false;  // counts only once a digit follows it
  for (;;) {
    if (at == end || *at == ';') {
      empty_field = true;
    } else {
      int value = *at++ - '0';
      if (at != end && *at != ';') {
        value = value * 10 + (*at++ - '0');
        if (at != end && *at != ';') return false;
      }
      if (empty_field) ApplyRendition(a, 0);  // two or more in a row: the same as one
      empty_field = false;
      ApplyRendition(a, value);
    }
    if (at == end) return true;
    ++at;  // the ';'
  }
}

// Renditions whose fields all have at most two digits, applied field by field as
// SelectRendition reads them. False, and nothing applied, at a field of three digits or
// more: a rendition that could have one is worked out on a copy of the attributes.
bool ApplyShortRenditions(AnsiState& a, std::string_view params) {
  if (params.empty()) {
    ApplyRendition(a, 0);  // no fields: rendition 0
    return true;
  }
  Attributes t = AttributesOf(a);
  if (!ApplyFields(t, params)) return false;
  StoreAttributes(a, t);
  return true;
}

// A rendition of short fields at the front of `s` (from its ESC), read and applied in
// one pass as ApplyShortRenditions applies its parameters: its length, or 0, and nothing
// applied, when the bytes there are anything else (the parser then takes them).
std::size_t ShortRenditionAt(AnsiState& a, std::string_view s) {
  if (s.size() < 3 || s[1] != '[') return 0;
  const std::size_t limit = std::min(s.size(), kMaxAnsiSequence + 1);
  if (s[2] == 'm') {
    ApplyRendition(a, 0);  // no fields: rendition 0
    return 3;
  }
  Attributes t = AttributesOf(a);
  bool empty_field = false;  // counts only once a digit follows it
  auto digit_at = [&](std::size_t n) { return n < limit && IsDigit(s[n]); };
  for (std::size_t n = 2;;) {
    int value = -1;  // none: an empty field
    if (digit_at(n)) {
      value = s[n++] - '0';
      if (digit_at(n)) {
        value = value * 10 + (s[n++] - '0');
        if (digit_at(n)) return 0;
      }
    }
    if (n == limit || (s[n] != ';' && s[n] != 'm')) return 0;
    if (value == -1) {
      empty_field = true;
    } else {
      if (empty_field) ApplyRendition(t, 0);  // once for any number in a row
      empty_field = false;
      ApplyRendition(t, value);
    }
    if (s[n++] == 'm') {
      StoreAttributes(a, t);
      return n;
    }
  }
}

// The parameters are read where they stand, as AnsiNextParam takes them off one by one;
// at a field of three digits or more the fields read so far go and AnsiNextParam draws
// the rest.
void SelectRendition(DoorRun& run, std::uint8_t final_char) {
  AnsiState& a = run.ansi;
  text::Str& seq = a.pendingSequence;
  std::string_view params = seq.size() > 2 ? seq.view().substr(2) : std::string_view();
  if (ApplyShortRenditions(a, params)) return;
  for (std::size_t at = 0;;) {
    std::string_view rest = params.substr(at);
    if (std::none_of(rest.begin(), rest.end(), [](char ch) { return IsDigit(ch); })) return;
    if (rest.front() == ';') {
      ++at;
      ApplyRendition(a, 0);
      continue;
    }
    std::size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
    if (digits >= 3) {
      seq.Delete(3, at);
      AnsiNextParam(run, final_char);
      return;
    }
    std::int16_t value = 0;
    for (std::size_t i = 0; i < digits; ++i)
      value = static_cast<std::int16_t>(value * 10 + (rest[i] - '0'));
    at += digits + (digits < rest.size() && rest[digits] == ';' ? 1 : 0);
    ApplyRendition(a, value);
  }
}

void SaveCursor(DoorRun& run, std::uint8_t) {
  run.ansi.saved_row = static_cast<std::int16_t>(Con(run).WhereY());
  run.ansi.saved_column = static_cast<std::int16_t>(Con(run).WhereX());
}

// Each save serves one restore.
void RestoreCursor(DoorRun& run, std::uint8_t) {
  AnsiState& a = run.ansi;
  if (a.saved_row != -1) Con(run).GotoXY(a.saved_column, a.saved_row);
  a.saved_row = a.saved_column = -1;
}

using Command = void (*)(DoorRun&, std::uint8_t final_char);

constexpr std::array<Command, 128> MakeCommands() {
  std::array<Command, 128> t{};
  t['A'] = CursorUp;
  t['B'] = CursorDown;
  t['C'] = CursorForward;
  t['D'] = CursorBack;
  t['H'] = CursorPosition;
  t['f'] = CursorPosition;
  t['J'] = EraseDisplay;
  t['K'] = EraseLine;
  t['m'] = SelectRendition;
  t['s'] = SaveCursor;
  t['u'] = RestoreCursor;
  return t;
}
constexpr std::array<Command, 128> kCommands = MakeCommands();
// The parser gives a sequence only for a command run here.
static_assert([] {
  for (int ch = 0; ch < 256; ++ch)
    if ((ch < 128 && kCommands[ch]) != AnsiCommand(static_cast<std::uint8_t>(ch))) return false;
  return true;
}());

Command CommandFor(std::uint8_t ch) {
  return ch < kCommands.size() ? kCommands[ch] : nullptr;
}

// The stored colours take the pending attributes. Reverse exchanges the stored values
// themselves, so each later application while it is set exchanges them again.
void ApplyAttributes(AnsiState& a) {
  if (a.bold) a.foreground |= kBright;
  if (a.blink) a.foreground |= kBlinking;
  if (a.reverse) std::swap(a.foreground, a.background);
  a.changed = false;
}

void Backspace(pc::Console& c) {
  int x = c.WhereX();
  int y = c.WhereY();
  if (x > 1) {
    c.GotoXY(x - 1, y);
    c.Write(' ');
    c.GotoXY(x - 1, y);
  } else if (y > 1) {
    c.GotoXY(kColumns, y - 1);
    c.Write(' ');  // wraps; the cursor is put back on the blanked cell
    c.GotoXY(kColumns, y - 1);
  }
}

// Stops at columns 8, 16, ..., 72; from column 72 on a tab starts a new row.
void Tab(pc::Console& c) {
  int x = c.WhereX();
  if (x < kColumns) {
    do ++x;
    while (x % kTabStop != 0);
    if (x != kColumns) {
      c.GotoXY(x, c.WhereY());
      return;
    }
  }
  c.Write(13);
  c.Write(10);
}

}  // namespace

void AnsiReset(DoorRun& run) {
  run.ansi = AnsiState{};
}

namespace {

// A run of characters that all draw as they stand: one write of the run into the cells,
// in the colours AnsiOutChar would set for each.
void OutRun(DoorRun& run, std::string_view s) {
  AnsiState& a = run.ansi;
  if (a.changed) ApplyAttributes(a);
  pc::Console& c = Con(run);
  c.TextColours(a.foreground, a.background);
  c.WriteDrawn(s);
}

// The run of plain characters at the front of `s`, found as it is drawn: its length.
std::size_t OutPlain(DoorRun& run, std::string_view s) {
  AnsiState& a = run.ansi;
  if (a.changed) ApplyAttributes(a);
  pc::Console& c = Con(run);
  c.TextColours(a.foreground, a.background);
  return c.WriteDrawnWhile(s, ansi_detail::kPlain);
}

// A command other than a short rendition takes its fields off the pending sequence one
// by one, as AnsiNextParam gives them.
void RunCommand(DoorRun& run, std::uint8_t final_char, std::string_view params) {
  text::Str& seq = run.ansi.pendingSequence;
  // A sequence collected byte by byte is there already; a whole one is copied in.
  if (params.data() != seq.view().data() + 2) {
    seq = std::string_view("\x1b[");
    seq += params;
  }
  CommandFor(final_char)(run, final_char);
  seq.clear();
}

constexpr std::array<Move, 4> kMoves = {MoveUp, MoveDown, MoveForward, MoveBack};

// Cursor moves with a short count, frequent in art, also go without the copy.
void OtherSequence(DoorRun& run, std::uint8_t final_char, std::string_view params) {
  if (final_char >= 'A' && final_char <= 'D') {
    if (int n = ShortCount(params); n != -1) return kMoves[final_char - 'A'](Con(run), n);
  }
  RunCommand(run, final_char, params);
}

// The parser's events drawn on the screen.
struct ScreenSink {
  DoorRun& run;
  void Text(std::string_view s) { OutRun(run, s); }
  void Char(std::uint8_t ch) { AnsiOutChar(run, ch); }
  void Literal(std::string_view s) {
    for (unsigned char ch : s) AnsiOutChar(run, ch);
  }
  // A rendition is read where it stands, the most frequent sequence on the short way.
  std::size_t Plain(std::string_view s) { return OutPlain(run, s); }
  std::size_t Whole(std::string_view s) { return ShortRenditionAt(run.ansi, s); }
  void Sequence(std::uint8_t final_char, std::string_view params) {
    if (final_char == 'm' && ApplyShortRenditions(run.ansi, params)) return;
    OtherSequence(run, final_char, params);
  }
};

}  // namespace

void AnsiPutChar(DoorRun& run, std::uint8_t ch) {
  ScreenSink sink{run};
  AnsiParseChar(run.ansi.pendingSequence, ch, sink);
}

void AnsiPutText(DoorRun& run, std::string_view s) {
  ScreenSink sink{run};
  AnsiParse(run.ansi.pendingSequence, s, sink);
}

void AnsiOutChar(DoorRun& run, std::uint8_t ch) {
  AnsiState& a = run.ansi;
  if (a.changed) ApplyAttributes(a);
  pc::Console& c = Con(run);
  c.TextColours(a.foreground, a.background);
  switch (ch) {
    case 7:  // the local screen makes no sound
      return;
    case 8:
      Backspace(c);
      return;
    case 9:
      Tab(c);
      return;
    case 10:
    case 13:
      c.TextBackground(0);
      c.Write(ch);
      return;
    case 11:
      c.GotoXY(1, 1);
      return;
    case 12:
      c.TextBackground(0);
      ClearLocalScreen(run);
      return;
    default:
      c.Write(ch);
  }
}

void AnsiEmitLiteral(DoorRun& run, const text::Str& s) {
  for (unsigned char ch : s) AnsiOutChar(run, ch);
}

std::int16_t AnsiNextParam(DoorRun& run, std::uint8_t final_char) {
  text::Str& seq = run.ansi.pendingSequence;
  constexpr std::size_t kFirst = 3;  // 1-based position after ESC "["
  std::string_view params = seq.size() >= kFirst ? seq.view().substr(kFirst - 1) : "";
  if (std::none_of(params.begin(), params.end(), [](char ch) { return IsDigit(ch); })) return -1;
  if (params.front() == ';') {
    seq.Delete(kFirst, 1);  // an empty field counts as 0
    return 0;
  }
  std::size_t digits = 0;
  while (digits < params.size() && IsDigit(params[digits])) ++digits;
  if (digits >= 3) {
    text::Str literal = seq;
    literal.push_back(static_cast<char>(final_char));
    seq.clear();
    AnsiEmitLiteral(run, literal);
    return -1;
  }
  std::int16_t value = 0;
  for (std::size_t i = 0; i < digits; ++i)
    value = static_cast<std::int16_t>(value * 10 + (params[i] - '0'));
  bool separator = digits < params.size() && params[digits] == ';';
  seq.Delete(kFirst, digits + (separator ? 1 : 0));
  return value;
}

}  // namespace kit
