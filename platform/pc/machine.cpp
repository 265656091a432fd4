#include "platform/pc/machine.h"

#include <algorithm>
#include <cmath>

namespace pc {

// The interrupt controller sits on the port space; the serial hardware, wired to the
// port space and the CPU, makes a port access and STI its platform entries.
Machine::Machine(dos::Clock& clock) : serial(clock, ports, pic, vectors, cpu), clock_(clock) {
  ports.Map(pic::kBasePort, Pic8259::kPortCount, &pic);
  keyboard.SetIdle([this] { IdlePoll(); });
}

void Machine::Service() {
  serial.Service();
}

void Machine::IdlePoll() {
  Service();
  if (!waiter_) return;
  // A pass with nothing to do: what the door wrote (the echo of a key) is complete for
  // now and goes out at once, not after the passes before the wait.
  serial.FlushLines();
  if (++idle_spins_ < kSpinsBeforeWait) return;
  // A byte a pump took from the host after the door's last look (this pass's, or one in
  // the door's own checks) would wait unseen through the whole wait: the door looks again.
  if (std::uint64_t arrivals = serial.LineArrivals(); arrivals != arrivals_seen_) {
    arrivals_seen_ = arrivals;
    return;
  }
  idle_spins_ = 0;
  waiter_->WaitForInput(IdleWaitMs());
  act_by_ms_ = -1;
  Service();
}

void Machine::ActWithinMs(double ms) {
  double at = clock_.MonotonicMs() + std::max(0.0, ms);
  if (act_by_ms_ < 0 || at < act_by_ms_) act_by_ms_ = at;
}

// Whole milliseconds, rounded up, so the wait never ends just before the moment.
int Machine::IdleWaitMs() {
  if (act_by_ms_ < 0) return kIdleWaitMs;
  double left = act_by_ms_ - clock_.MonotonicMs();
  return left <= 0 ? 0 : static_cast<int>(std::ceil(std::min(left, kLongestIdleWaitMs)));
}

void Machine::DelayMs(std::uint32_t ms) {
  Service();
  serial.FlushLines();
  clock_.DelayMs(ms);
  Service();
}

void Machine::WaitMs(std::uint32_t ms) {
  if (!waiter_) return DelayMs(ms);
  Service();
  serial.FlushLines();
  waiter_->WaitForInput(static_cast<int>(ms));
  Service();
}

dos::DateTime Machine::Now() {
  Service();
  return clock_.Now();
}

}  // namespace pc
