#include "platform/host/line/line_ready_signal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace host {
namespace {

static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

void OnLineReady(int) {
  line_ready_signals.fetch_add(1, std::memory_order_relaxed);
}

// Once for the process, and never taken back: a descriptor left asking would otherwise
// end the process with SIGIO's default action. SA_RESTART keeps the door's other calls
// going through a signal.
void InstallOnce() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_handler = OnLineReady;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return sigaction(SIGIO, &sa, nullptr) == 0;
  }();
  (void)installed;
}

// Sockets, pipes and terminals signal; a regular file or a directory never would.
bool CanSignal(unsigned mode) {
  return S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode);
}

}  // namespace

bool SignalWhenReadable(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !CanSignal(st.st_mode)) return false;
  return SignalWhenReadable(fd, st.st_mode, fcntl(fd, F_GETFL));
}

bool SignalWhenReadable(int fd, unsigned mode, int flags) {
  if (fd < 0 || flags < 0 || !CanSignal(mode)) return false;
  InstallOnce();
  f_owner_ex owner{F_OWNER_TID, gettid()};
  if (fcntl(fd, F_SETOWN_EX, &owner) != 0) return false;
  return fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}

}  // namespace host
