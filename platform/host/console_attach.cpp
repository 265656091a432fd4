/*
 * Joins the sysop's terminal to a node's console socket until the detach key, a signal, the door
 * or the terminal ends it. AttachConsole waits for the door's first bytes, opens the terminal and
 * hands both to Attacher::Run, a poll loop over socket, terminal and signal descriptor. What the
 * door sends passes through stream_, which takes out rows and page events; typed keys collect in
 * keys_ until the socket takes them. Setting end_ stops the loop, and Outcome turns it into an
 * exit code and a message.
 */
#include "platform/host/console_attach.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>

#include "platform/host/attach_signals.h"
#include "platform/host/console_probe.h"
#include "platform/host/console_socket.h"
#include "platform/host/console_stream.h"
#include "platform/host/terminal_tty.h"
#include "platform/pc/text_video.h"

namespace host {
namespace {

constexpr const char* kTtyPath = "/dev/tty";
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[2J";
// Undoes kEnter and what a drawing may have left: colours reset, cursor shown, line wrap on, and
// back from the alternate screen.
constexpr char kFarewell[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int kAnswerMs = 5000;
constexpr std::size_t kMaxUnsentKeys = 4096;

// Global because RestoreNow takes no argument. It is set before the signal hooks are installed and
// cleared after they are removed.
TtyTerminal* restoring = nullptr;
void RestoreNow() {
  if (restoring) restoring->Restore(kFarewell, sizeof kFarewell - 1);
}

// A connection that the door answered: its first bytes (the rows) are in `first`. A door
// that refuses a peer closes without a byte.
int ConnectAnswered(const std::string& path, std::string& first, std::string& error) {
  int fd = ConnectConsoleSocket(path, error);
  if (fd < 0) return -1;
  pollfd p{fd, POLLIN, 0};
  char buf[4096];
  // A timeout or a failed poll counts as -1, no answer; 0 is a connection closed without a byte,
  // the refusal. Hence the two messages below.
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
  void ShowTooSmall();
  void Hint();
  AttachOutcome Outcome() const;

  TtyTerminal& tty_;
  std::string path_, what_;
  int fd_ = -1;
  ConsoleStream stream_;
  std::string keys_;
  // While false, the door's bytes are still parsed, so new rows are noticed, but no drawing is
  // written.
  bool fits_ = true;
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
  // Before the first announcement stream_.rows() is 0, so the width alone decides.
  return cols >= pc::TextVideo::kColumns && rows >= stream_.rows();
}

void Attacher::ShowTooSmall() {
  int cols = 0, rows = 0;
  tty_.Size(cols, rows);
  tty_.Write("\x1b[0m\x1b[2J\x1b[H" + what_ + ": the screen needs " +
             std::to_string(pc::TextVideo::kColumns) + "x" + std::to_string(stream_.rows()) +
             ", this terminal is " + std::to_string(cols) + "x" + std::to_string(rows) + " (" +
             kDetachKeyName + " detaches)");
}

// Below the screen, when the terminal has a row to spare.
void Attacher::Hint() {
  int cols = 0, rows = 0;
  if (!tty_.Size(cols, rows) || rows <= stream_.rows()) return;
  // ESC 7 and ESC 8 save and restore the cursor, so the door's next bytes land where it left off.
  // With a 25-row screen the hint goes on row 26. The literals are split because "\x1b7" would be
  // read as one longer hex escape.
  tty_.Write(
      "\x1b"
      "7\x1b[" +
      std::to_string(stream_.rows() + 1) + ";1H\x1b[0m\x1b[2K" + what_ +
      (page_ ? " PAGING: " + *page_ : std::string()) + ": " + kDetachKeyName +
      " detaches\x1b"
      "8");
}

void Attacher::CheckFit(bool resized) {
  if (!Fits()) {
    // The notice is drawn when the screen stops fitting and again after each resize, since it
    // names the terminal's size.
    if (fits_ || resized) ShowTooSmall();
    fits_ = false;
    return;
  }
  fits_ = true;
  // A new size may have cost the terminal what it showed: a fresh connection draws the
  // whole screen. (New rows that fit come with a whole new drawing of their own.)
  if (resized) Reconnect();
}

void Attacher::PassOn(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    // Feed stops after each announcement, so fits_ changes before the bytes behind it are shown.
    // On a 25-row terminal "x", rows=50, "y" writes the x and withholds the y.
    bytes.remove_prefix(stream_.Feed(bytes, out));
    if (fits_ && !out.empty()) {
      tty_.Write(out);
      // A full clear wipes the hint's row too, so it is written again.
      if (out.find("\x1b[2J") != std::string::npos) Hint();
    }
    out.clear();
    if (stream_.TakeRows()) CheckFit(false);
    if (auto e = stream_.TakePageEvent()) {
      page_ = e->paging ? std::optional<std::string>(e->reason) : std::nullopt;
      Title();
      Hint();
    }
  }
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
}

void Attacher::FromTerminal() {
  char buf[256];
  std::size_t n = tty_.Read(buf, sizeof buf);
  if (tty_.hung_up()) end_ = End::kTerminalGone;
  // Keys typed before the detach key are still offered to the door; it and what follows in this
  // read are dropped.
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
  // An end already set, such as a detach, is not overwritten by a failed send.
  if (n < 0 && errno != EAGAIN && errno != EINTR && end_ == End::kNone) end_ = End::kClosed;
}

bool Attacher::Reconnect() {
  if (fd_ >= 0) close(fd_);
  // The old parser may have stopped inside a sequence and holds the old rows; the new connection
  // starts from neither. keys_ stays, so unsent keys go to the new connection.
  stream_ = ConsoleStream();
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
        // The terminal is given back before the process stops, so the shell finds it usable;
        // execution resumes behind the raise.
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
  // The first bytes may hold no complete rows announcement, and then PassOn has checked nothing;
  // this checks at least the width.
  CheckFit(false);
  while (end_ == End::kNone) {
    // POLLOUT is asked for just while keys wait, as a writable socket would otherwise wake the
    // loop at once, over and over. The terminal is not read from 4096 waiting keys on; one read of
    // 256 can take 4095 up to 4351.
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
  // A closed connection looks the same whether the door ended or dropped this viewer; an answer at
  // the path means a door still runs there.
  if (ConsoleSocketAnswers(path_))
    return {1, what_ + " cut this console off (it stopped reading); attach again"};
  return {0, what_ + ": the door has ended"};
}

}  // namespace

AttachOutcome AttachConsole(const std::string& path, const std::string& what) {
  // The console first: whether the node is there is the more telling answer.
  std::string error, first;
  int fd = ConnectAnswered(path, first, error);
  if (fd < 0) return {1, error};
  std::unique_ptr<TtyTerminal> tty = TtyTerminal::Open(kTtyPath, error);
  if (!tty) {
    close(fd);
    return {1, "a terminal is needed: " + error};
  }
  // Stays on the terminal's own screen, for after the detach.
  tty->Write(what + " (" + path + "): " + kDetachKeyName + " detaches\r\n");
  restoring = tty.get();
  attach_signals::Install(RestoreNow);
  AttachOutcome outcome;
  {
    Attacher attacher(*tty, path, what);
    outcome = attacher.Run(fd, first);
  }
  // The attacher's scope has ended, so its socket is closed by now. The terminal is restored while
  // the hooks and `restoring` are still in place.
  RestoreNow();
  attach_signals::Uninstall();
  restoring = nullptr;
  return outcome;
}

}  // namespace host
