/*
 * Splits the door's bytes with a state machine that keeps its place between calls, so sequences
 * may be cut anywhere. Feed gathers APC strings in apc_, and Announced turns a known one into rows
 * or a page event, each held until taken.
 */
#include "platform/host/console_stream.h"

namespace host {

std::size_t ConsoleStream::Feed(std::string_view in, std::string& out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    switch (state_) {
      case State::kText:
        if (c == '\x1b') {
          state_ = State::kEsc;
        } else {
          out += c;
        }
        break;
      case State::kEsc:
        if (c == '_') {
          state_ = State::kApc;
          apc_.clear();
        } else if (c != '\x1b') {
          out += '\x1b';
          out += c;
          state_ = State::kText;
        } else {
          // The earlier ESC passes and the new one is held, as it may still open an APC string.
          out += '\x1b';
        }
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
          // Stops here so the caller can act on the announcement before the bytes behind it.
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
    // Checked before multiplying, so rows cannot overflow: 1000 may still grow to 10009, but one
    // more digit rejects the string.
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
  new_page_.reset();
  return e;
}

}  // namespace host
