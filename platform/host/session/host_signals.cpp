#include "platform/host/session/host_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace host::signals {
namespace {

volatile std::sig_atomic_t caller_gone = 0;
volatile std::sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};
void (*emergency_hook)() = nullptr;
void (*suspend_hook)() = nullptr;
std::atomic<bool> emergency_ran{false};
bool fatal_watched = false;

constexpr int kGoneSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kGoneCount = sizeof kGoneSignals / sizeof kGoneSignals[0];
// Every signal whose default action ends the process, but the caller-gone ones.
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,   SIGILL,    SIGTRAP,
                                 SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

struct sigaction saved_gone[kGoneCount], saved_fatal[kFatalCount], saved_pipe, saved_winch,
    saved_stop, saved_cont;

void Wake() {
  if (wake_pipe[1] < 0) return;
  int saved_errno = errno;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(wake_pipe[1], &b, 1);
  errno = saved_errno;
}

void OnGone(int) {
  caller_gone = 1;
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

// The idle wait ends, so the terminal is taken back at once.
void OnContinue(int) {
  Wake();
}

// The terminal goes back to the shell first; the stop itself cannot be caught, so the
// handler resumes here once the process is continued.
void OnStop(int) {
  int saved_errno = errno;
  if (suspend_hook) suspend_hook();
  kill(getpid(), SIGSTOP);
  errno = saved_errno;
  OnContinue(SIGCONT);
}

void OnFatal(int sig) {
  if (emergency_hook && !emergency_ran.exchange(true)) emergency_hook();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action once the handler returns
}

void Set(int sig, void (*handler)(int), struct sigaction* saved, int blocked = 0) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  if (blocked) sigaddset(&sa.sa_mask, blocked);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, saved);
}

}  // namespace

void Install(void (*emergency)(), void (*suspend)()) {
  emergency_hook = emergency;
  suspend_hook = suspend;
  emergency_ran = false;
  caller_gone = 0;
  resized = 0;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = -1;
  for (int i = 0; i < kGoneCount; ++i) Set(kGoneSignals[i], OnGone, &saved_gone[i]);
  if (emergency) WatchFatal(emergency);
  Set(SIGPIPE, SIG_IGN, &saved_pipe);
  Set(SIGWINCH, OnResize, &saved_winch);
  // The shell may take the terminal back while the handler still puts it back: with
  // SIGTTOU blocked that is allowed, instead of stopping the process there (and then
  // stopping it again, for good, as soon as it is continued).
  Set(SIGTSTP, OnStop, &saved_stop, SIGTTOU);
  Set(SIGCONT, OnContinue, &saved_cont);
}

void WatchFatal(void (*emergency)()) {
  emergency_hook = emergency;
  if (fatal_watched) return;
  fatal_watched = true;
  for (int i = 0; i < kFatalCount; ++i) Set(kFatalSignals[i], OnFatal, &saved_fatal[i]);
}

void Uninstall() {
  for (int i = 0; i < kGoneCount; ++i) sigaction(kGoneSignals[i], &saved_gone[i], nullptr);
  if (fatal_watched)
    for (int i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &saved_fatal[i], nullptr);
  fatal_watched = false;
  sigaction(SIGPIPE, &saved_pipe, nullptr);
  sigaction(SIGWINCH, &saved_winch, nullptr);
  sigaction(SIGTSTP, &saved_stop, nullptr);
  sigaction(SIGCONT, &saved_cont, nullptr);
  emergency_hook = nullptr;
  suspend_hook = nullptr;
}

bool CallerGone() {
  return caller_gone != 0;
}

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

int WakeFd() {
  return wake_pipe[0];
}

void DrainWake() {
  char buf[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

void SimulateHangUp() {
  OnGone(SIGHUP);
}

}  // namespace host::signals
