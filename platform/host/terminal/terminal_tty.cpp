/*
 * Opens a terminal, switches it to raw mode and puts it back, with raw_ telling whether there is
 * anything to put back. EnterRawMode saves the found settings once and records the raw ones as the
 * terminal reports them; Reassert compares against that record, and Restore returns to the saved
 * ones. Read and Write share hung_up_, so a failure in either stops both for good.
 */
#include "platform/host/terminal/terminal_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// The settings raw mode sets, as tcgetattr reports them.
bool SameMode(const termios& a, const termios& b) {
  // Of the control characters only VMIN and VTIME count, so a changed erase key alone does not
  // pass for a lost raw mode.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

std::unique_ptr<TtyTerminal> TtyTerminal::Open(const char* path, std::string& error) {
  // Its own open file, so the shell's descriptors of the terminal keep blocking.
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::string(path) + " does not open: " + std::strerror(errno);
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    error = std::string(path) + " is not a terminal";
    return nullptr;
  }
  return std::unique_ptr<TtyTerminal>(new TtyTerminal(fd));
}

TtyTerminal::~TtyTerminal() {
  // Has to come before close, as it needs the descriptor; it does nothing when raw mode was
  // already left.
  Restore("", 0);
  close(fd_);
}

std::string TtyTerminal::DeviceName(const char* fallback) const {
  char name[256];
  if (ttyname_r(fd_, name, sizeof name) != 0) return fallback;
  return name;
}

bool TtyTerminal::Size(int& cols, int& rows) const {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

bool TtyTerminal::EnterRawMode() {
  if (raw_) return true;
  if (!saved_taken_) {
    if (tcgetattr(fd_, &saved_) != 0) return false;
    saved_taken_ = true;
  }
  // Built from the saved settings, not the present ones, so entering again gives the same mode
  // whatever another program set meanwhile.
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads return at once with what there is
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return false;  // keys typed ahead stay
  // Read back because tcsetattr succeeds when it could make even one of the changes; comparing
  // with the settings asked for could make Reassert see a difference every time.
  tcgetattr(fd_, &raw_settings_);
  raw_ = true;
  return true;
}

bool TtyTerminal::Reassert() {
  if (!saved_taken_) return false;
  if (!raw_) return EnterRawMode();
  termios now{};
  if (tcgetattr(fd_, &now) != 0 || SameMode(now, raw_settings_)) return false;
  // EnterRawMode returns at once while raw_ is set, so it is cleared to have the settings applied
  // again.
  raw_ = false;
  return EnterRawMode();
}

bool TtyTerminal::Foreground() const {
  pid_t owner = tcgetpgrp(fd_);
  return owner < 0 || owner == getpgrp();
}

void TtyTerminal::Restore(const char* farewell, std::size_t length) {
  // Taking the flag in one atomic step lets a handler that interrupts this call return at once
  // instead of writing the farewell twice.
  if (!raw_.exchange(false)) return;
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = write(fd_, farewell + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    pollfd p{fd_, POLLOUT, 0};
    if (n < 0 && errno == EAGAIN && poll(&p, 1, kWriteWaitMs) > 0) continue;
    // A farewell that cannot get out is given up, and the settings still go back below.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(fd_, TCSADRAIN, &saved_);
}

bool TtyTerminal::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !hung_up_) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A terminal that takes nothing for a while (a stopped terminal program) costs a
      // drawing, never the door's time.
      pollfd p{fd_, POLLOUT, 0};
      // Part of the bytes may be out already; hung_up_ stays clear, so the next drawing tries
      // again.
      if (poll(&p, 1, kWriteWaitMs) <= 0) return false;
      continue;
    }
    if (n <= 0) {
      hung_up_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done == bytes.size();
}

std::size_t TtyTerminal::Read(char* buf, std::size_t size) {
  if (hung_up_) return 0;
  for (;;) {
    ssize_t n = read(fd_, buf, size);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is not taken as a hang-up, since with VMIN 0 an idle terminal may answer that
    // way.
    if (n < 0 && errno != EAGAIN) hung_up_ = true;
    return 0;
  }
}

}  // namespace host
