// Standard error written without blocking, each line at most a second.
#include "platform/host/process/stderr_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace host {

// Whole milliseconds, the fraction cut: 5 s and 1,999,999 ns give 5001. The clock's start is
// arbitrary, so only sums and differences of its readings mean anything.
long MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

StderrTarget OpenStderrTarget() {
  StderrTarget t;
  struct stat st {};
  if (fstat(STDERR_FILENO, &st) != 0) return t;
  if (S_ISSOCK(st.st_mode)) {
    t.socket = true;  // send() says per call that it must not wait
  } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    // Opening the path again makes a new open file description, so O_NONBLOCK stays off the one
    // the board shares; setting it with fcntl on descriptor 2 would change the board's too.
    const int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      t.fd = fd;
      t.own = true;
    }
  }
  return t;  // a regular file never keeps a write waiting
}

bool WriteBefore(const StderrTarget& target, const char* bytes, std::size_t size,
                 long deadline_ms) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that has gone away into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = target.socket ? send(target.fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : write(target.fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Only a full pipe, terminal or socket is worth waiting for; any other error ends the write at
    // once.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    const long left = deadline_ms - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{target.fd, POLLOUT, 0};
    // The result is not needed: the next write shows whether there is room, and the deadline is
    // checked again if not.
    poll(&p, 1, static_cast<int>(left));
  }
  return true;
}

bool WriteStderrLine(std::string_view line) {
  static const StderrTarget target = OpenStderrTarget();
  static unsigned lost = 0;
  std::string out(line);
  if (lost > 0)
    out += " (" + std::to_string(lost) + (lost == 1 ? " line" : " lines") +
           " before this one could not be written)";
  out += '\n';
  if (WriteBefore(target, out.data(), out.size(), MonotonicMs() + kStderrWaitMs)) {
    lost = 0;
    return true;
  }
  ++lost;
  return false;
}

}  // namespace host
