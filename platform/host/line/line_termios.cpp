#include "platform/host/line/line_termios.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace host {
namespace {

constexpr int kPumpsPerModemRead = 8;
constexpr double kModemLinesLookMs = 250;

struct Rate {
  std::uint32_t bps;
  speed_t code;
};
constexpr Rate kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
};

}  // namespace

speed_t TermiosLine::NearestSpeed(std::uint32_t bps) {
  const Rate* best = &kRates[0];
  for (const Rate& r : kRates) {
    auto diff = [bps](std::uint32_t x) { return x > bps ? x - bps : bps - x; };
    if (diff(r.bps) <= diff(best->bps)) best = &r;  // a tie goes to the faster rate
  }
  return best->code;
}

std::unique_ptr<TermiosLine> TermiosLine::Open(const std::string& path,
                                               std::vector<std::unique_ptr<LineFilter>> filters,
                                               std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open ") + path + ": " + strerror(errno);
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    error = path + " is not a terminal device";
    return nullptr;
  }
  return std::unique_ptr<TermiosLine>(new TermiosLine(fd, Ownership::kOwned, std::move(filters)));
}

TermiosLine::TermiosLine(int fd, Ownership ownership,
                         std::vector<std::unique_ptr<LineFilter>> filters)
    : FdLine(fd, fd, ownership, std::move(filters)), fd_(fd) {
  AskStatusLines();
  SetRaw();
}

TermiosLine::TermiosLine(int in_fd, int out_fd, std::vector<std::unique_ptr<LineFilter>> filters)
    : FdLine(in_fd, out_fd, Ownership::kBorrowed, std::move(filters)), fd_(in_fd) {
  AskStatusLines();
  restore_ = tcgetattr(fd_, &saved_) == 0;
  SetRaw();
}

TermiosLine::~TermiosLine() {
  if (FdLine::Carrier()) FlushFor(kFinalFlushMs);
  Restore();
}

void TermiosLine::LetGo() {
  if (FdLine::Carrier()) FlushFor(kFinalFlushMs);
  Restore();
  FdLine::LetGo();
}

void TermiosLine::Restore() {
  if (restore_ && in_fd() >= 0) tcsetattr(fd_, TCSADRAIN, &saved_);
  restore_ = false;
}

// Raw bytes both ways; the modem lines are watched by the door, not by the kernel
// (CLOCAL), and closing the device does not drop DTR (no HUPCL): the door's own closing
// steps decide what the line is left with.
void TermiosLine::SetRaw() {
  termios t;
  if (tcgetattr(fd_, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~HUPCL;
  t.c_cc[VMIN] = 1;  // so a non-blocking read with nothing there says EAGAIN, not end of file
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &t);
  int lines = 0;
  modem_lines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
  lines_ = lines;
}

void TermiosLine::ReadModemLines() {
  pumps_since_lines_ = 0;
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) == 0) lines_ = lines;
}

// The modem lines are counted at every entry: the line never rests.
void TermiosLine::Pump() {
  FdLine::Pump();
  RestFor(0);
  if (modem_lines_ && FdLine::Carrier() && ++pumps_since_lines_ >= kPumpsPerModemRead) {
    ReadModemLines();
  }
}

// Carrier and ring have no readiness event: a waiting door looks at them this often,
// which sees a ring pulse of a quarter second and a lost carrier as soon.
// The first pump after the wait looks.
double TermiosLine::LookDueInMs() {
  if (!modem_lines_ || !FdLine::Carrier()) return -1;
  pumps_since_lines_ = kPumpsPerModemRead;
  return kModemLinesLookMs;
}

// DCD where the device has modem lines; otherwise present until the hang-up.
bool TermiosLine::Carrier() {
  if (!FdLine::Carrier()) return false;
  return !modem_lines_ || (lines_ & TIOCM_CD) != 0;
}

bool TermiosLine::Ring() {
  return modem_lines_ && (lines_ & TIOCM_RI) != 0;
}

void TermiosLine::SetDtr(bool on) {
  if (!FdLine::Carrier() && !modem_lines_) return;
  if (!modem_lines_) {
    if (on) return;
    FlushFor(kFinalFlushMs);
    Restore();
    FdLine::SetDtr(false);  // no DTR to lower: the line is hung up
    return;
  }
  if (!on) FlushFor(kFinalFlushMs);
  int dtr = TIOCM_DTR;
  ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &dtr);
  ReadModemLines();
}

void TermiosLine::ApplyFraming(const pc::LineFraming& f) {
  termios t;
  if (in_fd() < 0 || tcgetattr(fd_, &t) != 0) return;
  SetFraming(f, t);
  tcsetattr(fd_, TCSADRAIN, &t);
}

void TermiosLine::SetFraming(const pc::LineFraming& f, termios& t) {
  if (f.speed_bps != 0) cfsetspeed(&t, NearestSpeed(f.speed_bps));
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  switch (f.data_bits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  if (f.stop_bits == 2) t.c_cflag |= CSTOPB;
  switch (f.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'M':
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
}

}  // namespace host
