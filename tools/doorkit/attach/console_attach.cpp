#include "tools/doorkit/attach/console_attach.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include "platform/host/console/console_probe.h"
#include "platform/host/console/console_socket.h"
#include "platform/host/console/console_stream.h"
#include "platform/host/terminal/screen_render.h"
#include "platform/host/terminal/terminal_tty.h"
#include "platform/pc/text_video.h"
#include "tools/doorkit/attach/attach_signals.h"
#include "tools/doorkit/attach/console_screen.h"

namespace host {
namespace {

constexpr const char* kTtyPath = "/dev/tty";
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[2J";
constexpr char kFarewell[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int kAnswerMs = 5000;
constexpr std::size_t kMaxUnsentKeys = 4096;

TtyTerminal* restoring = nullptr;
void RestoreNow() {
  if (restoring) restoring->Restore(kFarewell, sizeof kFarewell - 1);
}

// A connection that the door answered: its first bytes (the rows) are in `first`. A door
// that refuses a peer closes without a byte.
int ConnectAnswered(const std::string& path, std::string& first, std::string& error,
                    uid_t* served_by = nullptr) {
  int fd = ConnectConsoleSocket(path, error, true, served_by);
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  char buf[4096];
  ssize_t n = poll(&p, 1, kAnswerMs) == 1 ? recv(fd, buf, sizeof buf, 0) : -1;
  if (n <= 0) {
    close(fd);
    error = n == 0
                ? path + ": the door refused this console (only its own user and root may attach)"
                : path + ": the door does not answer";
    return -1;
  }
  first.assign(buf, static_cast<std::size_t>(n));
  return fd;
}

class Attacher {
 public:
  Attacher(TtyTerminal& tty, std::string path, std::string what)
      : tty_(tty), path_(std::move(path)), what_(std::move(what)) {}
  ~Attacher() {
    if (fd_ >= 0) close(fd_);
  }

  AttachOutcome Run(int fd, const std::string& first);

 private:
  enum class End { kNone, kDetached, kClosed, kSignal, kTerminalGone };

  void Enter();
  void Title();
  void PassOn(std::string_view bytes);
  void FromDoor();
  void FromTerminal();
  void SendKeys();
  bool OnSignal();
  bool Reconnect();
  bool Fits() const;
  void CheckFit(bool resized);
  void DrawView();
  void Hint();
  AttachOutcome Outcome() const;

  TtyTerminal& tty_;
  std::string path_, what_;
  int fd_ = -1;
  ConsoleStream stream_;
  ConsoleScreen screen_;    // the door's screen, for a terminal it does not fit
  ScreenRenderer view_;     // draws the part of it that the terminal shows
  int top_ = 1, left_ = 1;  // the first row below the bar and the first column shown
  std::string keys_;
  bool fits_ = true;
  bool redraw_whole_ = false;        // a fresh connection is due
  std::optional<std::string> page_;  // the reason while the node pages
  End end_ = End::kNone;
};

void Attacher::Enter() {
  tty_.EnterRawMode();
  tty_.Write(kEnter);
  Title();
}

// The frame's title says whether the node pages, and why, as the door told it.
void Attacher::Title() {
  const std::string page = page_ ? " PAGING: " + *page_ : std::string();
  tty_.Write("\x1b]2;doorkit: " + what_ + page + " (" + kDetachKeyName + " detaches)\x07");
}

bool Attacher::Fits() const {
  int cols = 80, rows = 25;
  if (!tty_.Size(cols, rows)) return true;  // a terminal that does not say: trust it
  return cols >= pc::TextVideo::kColumns && rows >= stream_.rows();
}

namespace {

constexpr int kBarRows = 2;        // the status bar, kept on top when the view has room
constexpr int kLeastScrolled = 3;  // rows below it that make keeping it worth while

// The first of `span` lines shown from a range [first, last], moved only as far as the
// cursor at `at` needs.
int Follow(int shown_first, int first, int last, int span, int at) {
  if (at >= first && at < shown_first) shown_first = at;
  if (at >= first && at >= shown_first + span) shown_first = at - span + 1;
  return std::clamp(shown_first, first, std::max(first, last - span + 1));
}

}  // namespace

// A terminal smaller than the screen shows the rows around the cursor, the status bar kept
// on top where it fits, and the columns around it, scrolling as the cursor moves.
void Attacher::DrawView() {
  int cols = 80, rows = 25;
  tty_.Size(cols, rows);
  const pc::TextVideo& door = screen_.video();
  const int screen_rows = std::max(stream_.rows(), 1);
  const bool keep_bar = rows < screen_rows && rows >= kBarRows + kLeastScrolled;
  const int pinned = keep_bar ? kBarRows : 0;
  const int span = std::min(rows, screen_rows) - pinned;
  const int cursor_col = door.cursor_col(), cursor_row = door.cursor_row();
  top_ = Follow(top_, pinned + 1, screen_rows, span, cursor_row);
  left_ = Follow(left_, 1, pc::TextVideo::kColumns, std::min(cols, pc::TextVideo::kColumns),
                 cursor_col);
  pc::TextVideo view;
  view.Reset(pc::TextVideo::kMaxRows, false);
  view.SetBlinkEnabled(door.blink_enabled());
  view.SetCursorShape(0x20, 0);  // hidden unless the cursor is in view
  for (int line = 1; line <= pinned + span; ++line) {
    const int from = line <= pinned ? line : top_ + line - pinned - 1;
    for (int col = 1; col <= pc::TextVideo::kColumns - left_ + 1; ++col)
      view.Put(col, line, door.Char(left_ + col - 1, from), door.Attr(left_ + col - 1, from));
    if (from == cursor_row && !door.cursor_hidden() && cursor_col >= left_ &&
        cursor_col < left_ + cols) {
      view.SetCursor(cursor_col - left_ + 1, line);
      view.SetCursorShape(door.cursor_start(), door.cursor_end());
    }
  }
  std::string out;
  view_.SetTerminalSize(cols, std::min(rows, pinned + span));
  view_.Render(view, out);
  if (!out.empty()) tty_.Write(out);
}

// A terminal larger than the screen frames it: a line to its right, and below it the node,
// its page and the detach key.
void Attacher::Hint() {
  int cols = 0, rows = 0;
  const int screen_rows = stream_.rows();
  if (!tty_.Size(cols, rows) || (rows <= screen_rows && cols <= pc::TextVideo::kColumns)) return;
  std::string frame =
      "\x1b"
      "7\x1b[0m";
  const int right = pc::TextVideo::kColumns + 1;
  if (cols >= right)
    for (int row = 1; row <= std::min(rows, screen_rows); ++row)
      frame += "\x1b[" + std::to_string(row) + ";" + std::to_string(right) + "H\u2502";
  if (rows > screen_rows)
    frame += "\x1b[" + std::to_string(screen_rows + 1) + ";1H\x1b[2K" + what_ +
             (page_ ? " PAGING: " + *page_ : std::string()) + ": " + kDetachKeyName + " detaches";
  tty_.Write(frame +
             "\x1b"
             "8");
}

void Attacher::CheckFit(bool resized) {
  if (!Fits()) {
    if (fits_ || resized) {
      tty_.Write(kEnter);  // the view is drawn anew on a clean terminal
      view_.Invalidate();
    }
    fits_ = false;
    DrawView();
    return;
  }
  const bool was_view = !fits_;
  fits_ = true;
  // A new size may have cost the terminal what it showed: a fresh connection draws the
  // whole screen. (New rows that fit come with a whole new drawing of their own.) A view
  // that now fits takes one too, once the bytes at hand are through.
  if (resized) {
    Reconnect();
  } else if (was_view) {
    redraw_whole_ = true;
  }
}

void Attacher::PassOn(std::string_view bytes) {
  std::string out;
  bool changed = false;
  while (!bytes.empty()) {
    bytes.remove_prefix(stream_.Feed(bytes, out));
    screen_.Feed(out);
    if (fits_ && !out.empty()) {
      tty_.Write(out);
      if (out.find("\x1b[2J") != std::string::npos) Hint();
    } else if (!out.empty()) {
      changed = true;
      // The bell of a tone still rings on a terminal that shows only a part.
      for (char c : out)
        if (c == '\a') tty_.Write("\a");
    }
    out.clear();
    if (auto rows = stream_.TakeRows()) {
      screen_.SetRows(*rows);
      CheckFit(false);
    }
    if (auto e = stream_.TakePageEvent()) {
      page_ = e->paging ? std::optional<std::string>(e->reason) : std::nullopt;
      Title();
      if (fits_) Hint();
    }
  }
  if (changed && !fits_) DrawView();
}

void Attacher::FromDoor() {
  char buf[16384];
  ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    end_ = End::kClosed;
    return;
  }
  PassOn(std::string_view(buf, static_cast<std::size_t>(n)));
  if (std::exchange(redraw_whole_, false)) Reconnect();
}

void Attacher::FromTerminal() {
  char buf[256];
  std::size_t n = tty_.Read(buf, sizeof buf);
  if (tty_.hung_up()) end_ = End::kTerminalGone;
  for (std::size_t i = 0; i < n; ++i) {
    if (buf[i] == kDetachKey) {
      end_ = End::kDetached;
      break;
    }
    keys_ += buf[i];
  }
  SendKeys();
}

void Attacher::SendKeys() {
  if (keys_.empty() || fd_ < 0) return;
  ssize_t n = send(fd_, keys_.data(), keys_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n > 0) keys_.erase(0, static_cast<std::size_t>(n));
  if (n < 0 && errno != EAGAIN && errno != EINTR && end_ == End::kNone) end_ = End::kClosed;
}

bool Attacher::Reconnect() {
  if (fd_ >= 0) close(fd_);
  stream_ = ConsoleStream();
  screen_.Reset();
  view_.Invalidate();
  std::string first, error;
  fd_ = ConnectAnswered(path_, first, error);
  if (fd_ < 0) {
    end_ = End::kClosed;
    return false;
  }
  fits_ = true;
  PassOn(first);
  return true;
}

// True when the connection was made anew (what poll said of the old one is void).
bool Attacher::OnSignal() {
  using attach_signals::Event;
  for (Event e = attach_signals::Take(); e != Event::kNone; e = attach_signals::Take()) {
    switch (e) {
      case Event::kEnd:
        end_ = End::kSignal;
        return false;
      case Event::kResize:
        CheckFit(true);
        return true;
      case Event::kStop:
        RestoreNow();
        raise(SIGSTOP);
        break;  // SIGCONT follows
      case Event::kContinue:
        RestoreNow();  // whoever stopped us may have changed the terminal
        Enter();
        Reconnect();
        return true;
      case Event::kNone:
        break;
    }
  }
  return false;
}

AttachOutcome Attacher::Run(int fd, const std::string& first) {
  fd_ = fd;
  Enter();
  PassOn(first);
  CheckFit(false);
  while (end_ == End::kNone) {
    pollfd fds[3] = {{fd_, static_cast<short>(POLLIN | (keys_.empty() ? 0 : POLLOUT)), 0},
                     {tty_.fd(), static_cast<short>(keys_.size() < kMaxUnsentKeys ? POLLIN : 0), 0},
                     {attach_signals::Fd(), POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents && OnSignal()) continue;
    if (end_ != End::kNone) break;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) FromDoor();
    if (fds[0].revents & POLLOUT) SendKeys();
    if (fds[1].revents & POLLIN) FromTerminal();
    if (fds[1].revents & (POLLHUP | POLLERR)) end_ = End::kTerminalGone;
  }
  return Outcome();
}

AttachOutcome Attacher::Outcome() const {
  switch (end_) {
    case End::kDetached:
      return {0, "detached from " + what_};
    case End::kSignal:
      return {0, "ended by a signal; " + what_ + " goes on"};
    case End::kTerminalGone:
      return {0, "the terminal has gone; " + what_ + " goes on"};
    default:
      break;
  }
  if (ConsoleSocketAnswers(path_))
    return {1, what_ + " cut this console off (it stopped reading); attach again"};
  return {0, what_ + ": the door has ended"};
}

}  // namespace

AttachOutcome AttachConsole(const std::string& path, const std::string& what) {
  // The console first: whether the node is there is the more telling answer.
  std::string error, first;
  uid_t served_by = geteuid();
  int fd = ConnectAnswered(path, first, error, &served_by);
  if (fd < 0) return {1, error};
  std::unique_ptr<TtyTerminal> tty = TtyTerminal::Open(kTtyPath, error);
  if (!tty) {
    close(fd);
    return {1, "a terminal is needed: " + error};
  }
  // Stays on the terminal's own screen, for after the detach.
  // Root may attach to any user's door, and is told whose it is.
  const std::string whose =
      served_by == geteuid() ? "" : ", the door of uid " + std::to_string(served_by);
  tty->Write(what + " (" + path + whose + "): " + kDetachKeyName + " detaches\r\n");
  restoring = tty.get();
  attach_signals::Install(RestoreNow);
  AttachOutcome outcome;
  {
    Attacher attacher(*tty, path, what);
    outcome = attacher.Run(fd, first);
  }
  RestoreNow();
  attach_signals::Uninstall();
  restoring = nullptr;
  return outcome;
}

}  // namespace host
