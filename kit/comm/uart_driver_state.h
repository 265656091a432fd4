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
  std::array<std::uint8_t, kRingLast + 1> ring{};
  std::uint16_t head = 0;   // next slot the interrupt handler writes
  std::uint16_t tail = 0;   // next slot the reader takes
  std::uint16_t count = 0;  // bytes in the ring
  bool xoffHeld = false;    // the caller sent XOFF; sending is held
  std::uint8_t savedLcr = 0;
  std::uint8_t savedIer = 0;
  std::uint8_t savedPicMask = 0;
  pc::InterruptHandler savedVector{};
};

}  // namespace kit
