// The UART driver's state: one port at a time, with its receive ring.
#pragma once

#include <cstdint>

namespace kit {

struct UartDriverState {
  bool open = false;
};

}  // namespace kit
