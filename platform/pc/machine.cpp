#include "platform/pc/machine.h"

namespace pc {

Machine::Machine(dos::Clock& clock) : serial(clock), clock_(clock) {
  keyboard.SetIdle([this] { IdlePoll(); });
}

void Machine::Service() {
  serial.Service();
}

void Machine::IdlePoll() {
  Service();
  if (!waiter_) return;
  if (++idle_spins_ < kSpinsBeforeWait) return;
  idle_spins_ = 0;
  serial.FlushLines();
  waiter_->WaitForInput(kIdleWaitMs);
  Service();
}

void Machine::DelayMs(std::uint32_t ms) {
  Service();
  serial.FlushLines();
  clock_.DelayMs(ms);
  Service();
}

dos::DateTime Machine::Now() {
  Service();
  return clock_.Now();
}

}  // namespace pc
