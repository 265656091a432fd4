// The PC's serial hardware: I/O port space, 8250 UARTs, the 8259 interrupt controller,
// the interrupt-vector table, the CPU's interrupt flag and the FOSSIL driver on
// interrupt 14h, each bound to the host lines attached to the COM ports.
#pragma once

#include "platform/dos/clock.h"

namespace pc {

class SerialHardware {
 public:
  explicit SerialHardware(dos::Clock& clock) : clock_(clock) {}
  // A platform entry: deliver pending interrupts, move host bytes.
  void Service() {}

 private:
  [[maybe_unused]] dos::Clock& clock_;
};

}  // namespace pc
