// The emulated PC of one door run: it owns every device and wires them together. The
// kit reaches hardware only through it; host resources plug in through narrow
// interfaces (a clock, a key source, a sound sink, an idle waiter, lines), so a test
// builds a machine from fakes.
#pragma once

#include <cstdint>

#include "platform/dos/clock.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/console.h"
#include "platform/pc/cpu.h"
#include "platform/pc/interrupt_vectors.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/port_space.h"
#include "platform/pc/random.h"
#include "platform/pc/serial_hardware.h"
#include "platform/pc/speaker.h"
#include "platform/pc/text_video.h"

namespace pc {

// What the host does when the door's polling loops find nothing: block briefly on every
// input source at once. Returns true when input became ready before the timeout.
class IdleWaiter {
 public:
  virtual ~IdleWaiter() = default;
  virtual bool WaitForInput(int max_ms) = 0;
};

class Machine {
 public:
  explicit Machine(dos::Clock& clock);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  dos::Clock& clock() { return clock_; }
  TextVideo video;
  BiosKeyboard keyboard;
  Console console{video, keyboard};
  Speaker speaker;
  Random random;
  PortSpace ports;
  Pic8259 pic;
  InterruptVectors vectors;
  Cpu cpu{vectors};
  SerialHardware serial;

  // A platform entry: pending interrupts run, host bytes move.
  void Service();
  // A polling loop found nothing to do. After a short run of such passes the host
  // waits on its inputs (costing nothing) until one has something or until the moment
  // the kit named with ActWithinMs; a loop that named none waits at most 50 ms.
  void IdlePoll();
  // The kit must act on its own within `ms` (the next minute its watch acts on): the
  // next idle wait ends by then. The soonest moment named since the last wait counts.
  void ActWithinMs(double ms);
  void DelayMs(std::uint32_t ms);
  // A wait of at most `ms` for a loop that looks at a condition of its own (room on the
  // line): it ends early when input comes (the idle waiter's wait), else it is a delay.
  void WaitMs(std::uint32_t ms);
  dos::DateTime Now();

  void AttachWaiter(IdleWaiter* waiter) { waiter_ = waiter; }

 private:
  static constexpr int kSpinsBeforeWait = 8;
  static constexpr int kIdleWaitMs = 50;
  static constexpr double kLongestIdleWaitMs = 60000;

  int IdleWaitMs();

  dos::Clock& clock_;
  IdleWaiter* waiter_ = nullptr;
  int idle_spins_ = 0;
  std::uint64_t arrivals_seen_ = 0;  // the lines' arrivals when the last wait was decided
  double act_by_ms_ = -1;            // on the clock's monotonic scale; below 0: nothing named
};

}  // namespace pc
