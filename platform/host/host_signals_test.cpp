/*
 * Raises real signals in the test process and checks what the handlers leave behind: a flag, a
 * readable wake-up pipe or the emergency hook's output. Each test that survives its signals pairs
 * Install with Uninstall, so the next one starts from the earlier handlers.
 */
#include "platform/host/host_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace host {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // A timeout of 0 only looks: an empty pipe gives false at once instead of blocking the test.
  return poll(&p, 1, 0) == 1;
}

TEST(HostSignals, HangUpAndTerminateMeanTheCallerIsGone) {
  for (int sig : {SIGHUP, SIGTERM}) {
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

int emergencies = 0;
void CountEmergency() {
  ++emergencies;
}

TEST(HostSignalsDeathTest, FatalSignalRunsTheEmergencyHookThenEnds) {
  // The statement runs in a child process, so the count starts at 0 there and the hook prints 1.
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

}  // namespace
}  // namespace host
