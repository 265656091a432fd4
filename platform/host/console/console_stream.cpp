/*
 * Splits the bytes a console sends into drawing, which goes to `out`, and announcements, which
 * arrive as APC strings and set the rows or the page state. Feed runs a state machine whose state
 * and partial sequences live in the object, so a sequence may be split across calls. It stops
 * after each finished APC string, so the caller can collect the news with TakeRows or
 * TakePageEvent before feeding the rest.
 */
#include "platform/host/console/console_stream.h"

namespace host {

namespace {

bool DrawingControl(unsigned char c) {
  return c == '\a' || c == '\b' || c == '\t' || c == '\n' || c == '\r';
}

// The CSI finals a screen is drawn with: cursor moves, clears, colours, modes.
bool DrawingFinal(char c) {
  // Only the final byte is judged: "\x1b[2J" passes, while "\x1b[6n", which asks the terminal to
  // reply, is dropped.
  return std::string_view("ABCDHJKfhlm").find(c) != std::string_view::npos;
}

}  // namespace

void ConsoleStream::Text(char c, std::string& out) {
  const auto b = static_cast<unsigned char>(c);
  if (c == '\x1b') {
    state_ = State::kEsc;
  } else if (b == 0xC2) {
    // Held back until the next byte decides: C2 9B is a control and both bytes go, C2 A9 is a
    // character and both are kept.
    state_ = State::kC2;  // U+0080..U+009F are C1 controls
  } else if (b >= 0x20 ? b != 0x7F : DrawingControl(b)) {
    out += c;
  }
}

void ConsoleStream::Escape(char c, std::string& out) {
  state_ = State::kText;
  switch (c) {
    case '_':
      state_ = State::kApc;
      apc_.clear();
      return;
    case '[':
      state_ = State::kCsi;
      csi_ = "\x1b[";
      return;
    case ']':
    case 'P':
    case '^':
    case 'X':
      state_ = State::kString;
      return;
    case '\x1b':
      out += '\x1b';
      state_ = State::kEsc;
      return;
    default:
      // No other escape is drawing; one with intermediates (a charset) ends at its final.
      if (c >= 0x20 && c <= 0x2F) state_ = State::kEscMore;
      return;
  }
}

void ConsoleStream::Csi(char c, std::string& out) {
  const auto b = static_cast<unsigned char>(c);
  csi_ += c;
  if (b >= 0x40 && b <= 0x7E) {
    if (DrawingFinal(c)) out += csi_;
    state_ = State::kText;
  } else if (b < 0x20 || b > 0x3F || csi_.size() > kMaxCsi) {
    // A malformed or overlong sequence is dropped with the byte that broke it, except that an ESC
    // starts a new one.
    state_ = c == '\x1b' ? State::kEsc : State::kText;
  }
}

std::size_t ConsoleStream::Feed(std::string_view in, std::string& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    switch (state_) {
      case State::kText:
        Text(c, out);
        break;
      case State::kC2:
        state_ = State::kText;
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F) break;
        out += '\xC2';
        // Goes through Text because the byte may itself be an ESC or another C2.
        Text(c, out);
        break;
      case State::kEsc:
        Escape(c, out);
        break;
      case State::kEscMore:
        if (c < 0x20 || c > 0x2F) state_ = c == '\x1b' ? State::kEsc : State::kText;
        break;
      case State::kCsi:
        Csi(c, out);
        break;
      case State::kString:
        if (c == '\x1b') state_ = State::kStringEsc;
        if (c == '\a') state_ = State::kText;
        break;
      case State::kStringEsc:
        state_ = c == '\\' ? State::kText : c == '\x1b' ? State::kStringEsc : State::kString;
        break;
      case State::kApc:
        if (c == '\x1b') {
          state_ = State::kApcEsc;
        } else if (apc_.size() <= kMaxAnnouncement) {
          apc_ += c;  // one byte past the limit marks it as none of ours
        }
        break;
      case State::kApcEsc:
        if (c == '\\') {
          state_ = State::kText;
          Announced();
          // The count can be less than the input; the caller feeds again from there.
          return i + 1;
        }
        state_ = c == '\x1b' ? State::kApcEsc : State::kApc;
        break;
    }
  }
  return in.size();
}

void ConsoleStream::Announced() {
  static constexpr std::string_view kRows = "doorkit-console rows=";
  std::string_view a = apc_;
  if (a.size() > kMaxAnnouncement) return;
  if (auto page = ParseConsolePageEvent(a)) {
    paging_ = page->paging;
    new_page_ = std::move(page);
    return;
  }
  if (a.substr(0, kRows.size()) != kRows) return;
  int rows = 0;
  for (char d : a.substr(kRows.size())) {
    // Tested before each digit, so the number cannot overflow: 1000 may still grow to 10009, but a
    // sixth digit is refused.
    if (d < '0' || d > '9' || rows > 1000) return;
    rows = rows * 10 + (d - '0');
  }
  if (rows <= 0) return;
  rows_ = rows;
  new_rows_ = rows;
}

std::optional<int> ConsoleStream::TakeRows() {
  std::optional<int> r = new_rows_;
  new_rows_.reset();
  return r;
}

std::optional<ConsolePageEvent> ConsoleStream::TakePageEvent() {
  std::optional<ConsolePageEvent> e = std::move(new_page_);
  // Moving out of an optional leaves it engaged, so without the reset the same event would be
  // reported again.
  new_page_.reset();
  return e;
}

}  // namespace host
