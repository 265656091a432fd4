#include "kit/input/caller_wait.h"

#include "kit/comm/comm.h"

namespace kit {

bool CallerByteReady(DoorRun& run) {
  return ComCharReady(run) && ComCarrier(run) && !run.machine.CallerGone();
}

std::optional<std::uint8_t> CallerByteWithin(DoorRun& run, double wait_ms) {
  const double until = run.machine.clock().MonotonicMs() + wait_ms;
  for (;;) {
    run.hooks.check_time_left(run);
    if (CallerByteReady(run)) return ComReadChar(run);
    const double left = until - run.machine.clock().MonotonicMs();
    if (left <= 0) return std::nullopt;
    if (run.hooks.watchdog(run) && run.machine.keyboard.KeyPressed()) return std::nullopt;
    run.machine.ActWithinMs(left);
    run.machine.IdlePoll();
  }
}

}  // namespace kit
