/*
 * Polls for a caller's byte, or for a condition, until a deadline on the monotonic clock. Each
 * pass runs the time check first and the watchdog before idling, so a short wait can still end the
 * run. The two byte waits share one loop and differ only in whether a local key ends it.
 */
#include "kit/input/caller_wait.h"

#include "kit/comm/comm.h"

namespace kit {

bool CallerByteReady(DoorRun& run) {
  return ComCharReady(run) && ComCarrier(run) && !run.host.CallerGone();
}

namespace {

std::optional<std::uint8_t> ByteWithin(DoorRun& run, double wait_ms, bool local_key_ends) {
  const double until = run.machine.clock().MonotonicMs() + wait_ms;
  for (;;) {
    run.hooks.check_time_left(run);
    // Looked at before the deadline, so a wait of 0 still takes a buffered byte.
    if (CallerByteReady(run)) return ComReadChar(run);
    const double left = until - run.machine.clock().MonotonicMs();
    if (left <= 0) return std::nullopt;
    // The watchdog stands first in the condition so that it runs for answer waits too.
    if (run.hooks.watchdog(run) && local_key_ends && run.machine.keyboard.KeyPressed())
      return std::nullopt;
    run.machine.ActWithinMs(left);
    run.machine.IdlePoll();
  }
}

}  // namespace

std::optional<std::uint8_t> CallerByteWithin(DoorRun& run, double wait_ms) {
  return ByteWithin(run, wait_ms, true);
}

std::optional<std::uint8_t> AnswerByteWithin(DoorRun& run, double wait_ms) {
  return ByteWithin(run, wait_ms, false);
}

void WatchWithin(DoorRun& run, double wait_ms, bool (*done)(DoorRun& run)) {
  const double until = run.machine.clock().MonotonicMs() + wait_ms;
  for (;;) {
    run.hooks.check_time_left(run);
    const double left = until - run.machine.clock().MonotonicMs();
    if (done(run) || left <= 0) return;
    run.hooks.watchdog(run);
    run.machine.ActWithinMs(left);
    run.machine.IdlePoll();
  }
}

}  // namespace kit
