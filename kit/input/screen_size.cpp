// The caller's screen size: the telnet client's window-size reports where the line
// speaks telnet, else the terminal's answer to a cursor-position request, else the
// board's page length. The probe's answers are read off the line and never reach a key
// reader; the caller's keys read past on the way are kept for the readers, in order.
#include "kit/input/screen_size.h"

#include <optional>
#include <string>

#include "kit/comm/comm.h"
#include "kit/core/door_run.h"
#include "kit/input/caller_charset.h"
#include "kit/input/caller_wait.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

using WindowState = pc::LineWindow::State;

constexpr double kAnswerWaitMs = 500;
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;
using text::kEsc;
constexpr int kMostDigits = 5;

struct Position {
  int row = 0;
  int column = 0;
};

// The host line behind the caller's port, or none on a local node or run.
pc::HostLine* CallerLine(DoorRun& run) {
  if (run.config.PortSpeed() == 0 || run.info.LocalOnly()) return nullptr;
  const std::uint8_t port = run.config.ComPort();
  if (port < 1 || port > pc::SerialHardware::kComPorts || !run.machine.serial.HasLine(port))
    return nullptr;
  return &run.machine.serial.line(port);
}

bool WindowAnswered(DoorRun& run) {
  pc::HostLine* line = CallerLine(run);
  const WindowState state = line ? line->Window().state : WindowState::kNoWay;
  return state != WindowState::kAsked && state != WindowState::kUnasked;
}

// How far `text` goes as a cursor report ESC [ row ; column R: -1 no report, 0 a
// report's beginning, 1 a whole one.
int ReportMatch(const std::string& text, Position& at) {
  if (text[0] != kEsc) return -1;
  if (text.size() < 2) return 0;
  if (text[1] != '[') return -1;
  int field = 0, digits = 0;
  int values[2] = {0, 0};
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9' && digits < kMostDigits) {
      values[field] = values[field] * 10 + (c - '0');
      ++digits;
    } else if (c == ';' && field == 0 && digits > 0) {
      field = 1;
      digits = 0;
    } else if (c == 'R' && field == 1 && digits > 0 && i + 1 == text.size()) {
      at = {values[0], values[1]};
      return 1;
    } else {
      return -1;
    }
  }
  return 0;
}

// The terminal's next cursor report within the answer wait. What else the caller sent
// meanwhile is kept, in order, for the key readers.
std::optional<Position> ReadReport(DoorRun& run) {
  // Bytes set aside before are older than anything read now, and while they are out of
  // the way the reads below come from the line.
  std::deque<std::uint8_t> ahead;
  ahead.swap(run.caller_keys.typed_ahead);
  const double until = run.machine.clock().MonotonicMs() + kAnswerWaitMs;
  std::string partial;
  std::optional<Position> report;
  while (!report) {
    std::optional<std::uint8_t> b =
        AnswerByteWithin(run, until - run.machine.clock().MonotonicMs());
    if (!b) break;
    partial.push_back(static_cast<char>(*b));
    Position at;
    const int match = ReportMatch(partial, at);
    if (match == 1) report = at;
    if (match != -1) continue;
    // No report: all but a last ESC (which may begin one) goes to the readers.
    const bool restart = partial.size() > 1 && partial.back() == kEsc;
    if (restart) partial.pop_back();
    ahead.insert(ahead.end(), partial.begin(), partial.end());
    partial.assign(restart ? 1 : 0, kEsc);
  }
  if (!report) {
    ahead.insert(ahead.end(), partial.begin(), partial.end());
    ++run.caller_keys.reports_due;
  }
  ahead.insert(ahead.end(), run.caller_keys.typed_ahead.begin(), run.caller_keys.typed_ahead.end());
  run.caller_keys.typed_ahead = std::move(ahead);
  return report;
}

text::Str CursorTo(const Position& at) {
  return "\x1b[" + text::IntToStr(at.row, 0) + ";" + text::IntToStr(at.column, 0) + "H";
}

const text::Str kAskPosition = "\x1b[6n";

// Where the cursor is; then the far corner's position, which is the screen's size, and
// the cursor put back. None when the terminal does not answer the first request.
std::optional<Position> ProbeSize(DoorRun& run, Position& home) {
  ComSendText(run, kAskPosition);
  std::optional<Position> start = ReadReport(run);
  if (!start) return std::nullopt;
  home = *start;
  ComSendText(run, "\x1b[999;999H" + kAskPosition);
  std::optional<Position> corner = ReadReport(run);
  ComSendText(run, CursorTo(home));
  return corner ? corner : Position{};
}

void ProbeScreenOnce(DoorRun& run) {
  CallerKeysState& s = run.caller_keys;
  if (s.screen_asked) return;
  s.screen_asked = true;
  Position home;
  if (std::optional<Position> size = ProbeSize(run, home)) {
    s.probed_rows = size->row;
    s.probed_columns = size->column;
  }
}

ScreenSize Fallback(DoorRun& run) {
  const int page = run.info.PageLength();
  return {kDefaultColumns, page > 0 ? page : kDefaultRows};
}

}  // namespace

ScreenSize CallerScreenSize(DoorRun& run) {
  pc::HostLine* line = CallerLine(run);
  if (!line) return Fallback(run);
  CallerKeysState& s = run.caller_keys;
  if (!s.window_asked) {
    s.window_asked = true;
    line->AskWindowSize();
    WatchWithin(run, kAnswerWaitMs, WindowAnswered);
  }
  if (const pc::LineWindow w = line->Window();
      w.state == WindowState::kKnown && w.columns > 0 && w.rows > 0)
    return {w.columns, w.rows};
  // An ASCII caller is sent no ANSI request.
  if (text::UpperCase(run.info.GraphicsMode()) == "ANS") ProbeScreenOnce(run);
  if (s.probed_rows > 0 && s.probed_columns > 0) return {s.probed_columns, s.probed_rows};
  return Fallback(run);
}

CallerTerminal ProbeCallerTerminal(DoorRun& run) {
  if (!CallerLine(run)) return {false, false};
  Position home;
  std::optional<Position> size = ProbeSize(run, home);
  if (!size) return {false, false};
  CallerKeysState& s = run.caller_keys;
  if (!s.screen_asked && size->row > 0) {
    s.screen_asked = true;
    s.probed_rows = size->row;
    s.probed_columns = size->column;
  }
  // U+00E9 in UTF-8: one cell on a terminal that shows UTF-8, two on one that does not.
  // A line that translates sends the PC's e-acute (82h) as those two bytes.
  const text::Str e_acute = CallerLine(run)->TranslatesUtf8() ? "\x82" : "\xc3\xa9";
  ComSendText(run, e_acute + kAskPosition);
  std::optional<Position> after = ReadReport(run);
  ComSendText(run, CursorTo(home) + "  " + CursorTo(home));
  return {true, after && after->row == home.row && after->column == home.column + 1};
}

void FollowCallerCharset(DoorRun& run) {
  pc::HostLine* line = CallerLine(run);
  if (!line || !line->ProbesCharset()) return;
  if (ProbeCallerTerminal(run).utf8) line->TurnOnUtf8();
}

}  // namespace kit
