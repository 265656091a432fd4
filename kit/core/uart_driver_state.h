// The UART driver's state: one port at a time, with its receive ring.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/interrupt_vectors.h"

namespace kit {

struct UartDriverState {
  // The ring has indices 0..kRingLast; it holds at most kRingCapacity bytes.
  static constexpr std::uint16_t kRingLast = 8192;
  static constexpr std::uint16_t kRingCapacity = 8192;

  bool open = false;
  std::uint16_t port = 0;
  std::uint16_t base = 0;
  std::uint16_t irq = 0;
  std::uint8_t vector = 0;
  // Only bytes the interrupt handler has written are ever read, so the ring starts unset:
  // a run that receives little never touches most of its pages.
  std::array<std::uint8_t, kRingLast + 1> ring;
  std::uint16_t head = 0;   // next slot the interrupt handler writes
  std::uint16_t tail = 0;   // next slot the reader takes
  std::uint16_t count = 0;  // bytes in the ring
  bool xoff_held = false;   // the caller sent XOFF; sending is held
  std::uint8_t saved_lcr = 0;
  std::uint8_t saved_ier = 0;
  std::uint8_t saved_pic_mask = 0;
  pc::InterruptHandler saved_vector{};

  // Back to the state at program start: the driver closed, the ring empty (its bytes are
  // left as they are).
  void Clear() {
    open = false;
    port = base = irq = 0;
    vector = 0;
    head = tail = count = 0;
    xoff_held = false;
    saved_lcr = saved_ier = saved_pic_mask = 0;
    saved_vector = {};
  }
};

}  // namespace kit
