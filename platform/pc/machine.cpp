#include "platform/pc/machine.h"

namespace pc {

// The interrupt controller sits on the port space; a port access and the CPU's STI are
// platform entries.
Machine::Machine(dos::Clock& clock) : serial(clock, ports, pic, vectors, cpu), clock_(clock) {
  ports.Map(pic::kBasePort, Pic8259::kPortCount, &pic);
  ports.SetAccessHook([this] { Service(); });
  cpu.SetEnableHook([this] { Service(); });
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
