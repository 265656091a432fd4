#include "platform/host/session/host_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace host {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// SIGINT and SIGQUIT can only come from outside: in raw mode the terminal's keys are keys.
TEST(HostSignals, HangUpTerminateInterruptAndQuitMeanTheCallerIsGone) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    signals::Install(nullptr);
    EXPECT_FALSE(signals::CallerGone());
    raise(sig);
    EXPECT_TRUE(signals::CallerGone()) << sig;
    EXPECT_TRUE(Readable(signals::WakeFd())) << "the idle wait is woken";
    signals::DrainWake();
    EXPECT_FALSE(Readable(signals::WakeFd()));
    signals::Uninstall();
  }
}

TEST(HostSignals, BrokenPipeIsIgnoredAndResizeIsNoted) {
  signals::Install(nullptr);
  raise(SIGPIPE);  // would end the test program if it were not ignored
  EXPECT_FALSE(signals::TakeResized());
  raise(SIGWINCH);
  EXPECT_TRUE(signals::TakeResized());
  EXPECT_FALSE(signals::TakeResized());
  signals::DrainWake();
  signals::Uninstall();
}

int suspend_pipe = -1;
void NoteSuspend() {
  char b = 's';
  [[maybe_unused]] ssize_t n = write(suspend_pipe, &b, 1);
}

// A stop puts the terminal back before the process stops; once continued, the idle wait is
// woken so the terminal is taken back at once, and the caller is not gone.
TEST(HostSignals, StopRunsTheSuspendHookAndContinuingWakesTheWait) {
  int notes[2];
  ASSERT_EQ(pipe(notes), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    suspend_pipe = notes[1];
    signals::Install(nullptr, NoteSuspend);
    signals::DrainWake();
    raise(SIGTSTP);
    _exit(Readable(signals::WakeFd()) && !signals::CallerGone() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  char b = 0;
  EXPECT_EQ(read(notes[0], &b, 1), 1);
  EXPECT_EQ(b, 's');
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(notes[0]);
  close(notes[1]);
}

int emergencies = 0;
void CountEmergency() {
  ++emergencies;
}

TEST(HostSignalsDeathTest, FatalSignalRunsTheEmergencyHookThenEnds) {
  EXPECT_EXIT(
      {
        signals::Install([] {
          CountEmergency();
          fprintf(stderr, "emergency %d\n", emergencies);
        });
        raise(SIGUSR1);
      },
      testing::KilledBySignal(SIGUSR1), "emergency 1");
}

void (*HandlerOf(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

bool DefaultAction(int sig) {
  return HandlerOf(sig) == SIG_DFL;
}

// With nothing to put right the fatal signals keep their own action; a duty that comes
// later gives them the hook, and the end puts back what was there.
TEST(HostSignalsDeathTest, FatalSignalsGetTheHookOnlyOnceThereIsOne) {
  void (*segv)(int) = HandlerOf(SIGSEGV);  // a sanitizer's own, or the default
  signals::Install(nullptr);
  EXPECT_TRUE(DefaultAction(SIGUSR1));
  EXPECT_EQ(HandlerOf(SIGSEGV), segv);
  EXPECT_EXIT(
      {
        signals::WatchFatal([] { fprintf(stderr, "emergency later\n"); });
        raise(SIGUSR2);
      },
      testing::KilledBySignal(SIGUSR2), "emergency later");
  signals::WatchFatal(CountEmergency);
  EXPECT_FALSE(DefaultAction(SIGUSR1));
  signals::Uninstall();
  EXPECT_TRUE(DefaultAction(SIGUSR1));
}

}  // namespace
}  // namespace host
