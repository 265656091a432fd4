// The control characters the door reads and writes by value: the caller's and the sysop's
// keys, a display file's line ends, and the start of an escape sequence.
#pragma once

#include <cstdint>

namespace text {

inline constexpr std::uint8_t kBel = 7;
inline constexpr std::uint8_t kBs = 8;
inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kCr = 13;
inline constexpr std::uint8_t kEsc = 27;

}  // namespace text
