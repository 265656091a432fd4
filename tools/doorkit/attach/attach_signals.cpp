/*
 * Turns signals into bytes on a pipe, so that a poll loop can act on them outside the handler.
 * Install comes first; then Fd is polled and Take called until it gives kNone. Uninstall puts the
 * default actions back but keeps the pipe, which a later Install uses again.
 */
#include "tools/doorkit/attach/attach_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host::attach_signals {
namespace {

constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOthers[] = {SIGWINCH, SIGTSTP, SIGCONT};
int pipe_fds[2] = {-1, -1};
void (*restore_terminal)() = nullptr;

void OnSignal(int signo) {
  // The write may change errno, which the interrupted code may be about to read.
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(signo);
  // The pipe is non-blocking: when full it drops the byte rather than hanging the handler.
  [[maybe_unused]] ssize_t n = write(pipe_fds[1], &b, 1);
  errno = saved;
}

void OnFault(int signo) {
  if (restore_terminal) restore_terminal();
  // The signal is blocked while its handler runs, so the raise takes effect on return, with the
  // default action.
  signal(signo, SIG_DFL);
  raise(signo);
}

void Handle(int signo, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(signo, &sa, nullptr);
}

}  // namespace

void Install(void (*restore)()) {
  restore_terminal = restore;
  if (pipe_fds[0] < 0 && pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  for (int s : kEnding) Handle(s, OnSignal);
  for (int s : kOthers) Handle(s, OnSignal);
  for (int s : kFaults) Handle(s, OnFault);
  signal(SIGPIPE, SIG_IGN);
}

void Uninstall() {
  for (int s : kEnding) signal(s, SIG_DFL);
  for (int s : kOthers) signal(s, SIG_DFL);
  for (int s : kFaults) signal(s, SIG_DFL);
  restore_terminal = nullptr;
}

int Fd() {
  return pipe_fds[0];
}

Event Take() {
  unsigned char b;
  while (read(pipe_fds[0], &b, 1) == 1) {
    switch (b) {
      case SIGWINCH:
        return Event::kResize;
      case SIGTSTP:
        return Event::kStop;
      case SIGCONT:
        return Event::kContinue;
      default:
        return Event::kEnd;
    }
  }
  return Event::kNone;
}

}  // namespace host::attach_signals
