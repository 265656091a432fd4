// The ranges the board gives its numbers: what the door, its start from a drop file and
// the sysop's tools accept as a node and as a COM port.
#pragma once

namespace kit {

inline constexpr int kLowestNode = 1;
inline constexpr int kHighestNode = 225;
inline constexpr int kHighestComPort = 8;  // COM1 to COM8

}  // namespace kit
