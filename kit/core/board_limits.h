// The ranges the board gives its numbers: what the door, its start from a drop file and
// the sysop's tools accept as a node and as a COM port.
#pragma once

#include "platform/pc/serial_hardware.h"

namespace kit {

inline constexpr int kLowestNode = 1;
inline constexpr int kHighestNode = 225;
// COM1 to COM8: a port for each serial card the machine has.
inline constexpr int kHighestComPort = pc::SerialHardware::kComPorts;

}  // namespace kit
