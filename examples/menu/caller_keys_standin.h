// Stand-in for the kit's caller-key reader and screen-size probe while they are not in the
// kit yet: the same names and shapes (kit::KeyPress, kit::keys, kit::ReadKeyPress,
// kit::ScreenSize, kit::CallerScreenSize), just enough of them for the menu door. It goes
// when the kit's own readers arrive.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "platform/pc/scan_codes.h"

namespace kit {

struct KeyPress {
  std::uint8_t ch;
  std::uint8_t scan;
};

namespace keys {
inline constexpr std::uint8_t kUp = pc::scan::kUp;
inline constexpr std::uint8_t kDown = pc::scan::kDown;
inline constexpr std::uint8_t kHome = pc::scan::kHome;
inline constexpr std::uint8_t kEnd = pc::scan::kEnd;
inline constexpr std::uint8_t kPgUp = pc::scan::kPgUp;
inline constexpr std::uint8_t kPgDn = pc::scan::kPgDn;
}  // namespace keys

// A key from either side; the caller's arrows, Home and End (ESC [ or ESC O and a letter)
// as extended keys.
KeyPress ReadKeyPress(DoorRun& run);

struct ScreenSize {
  int columns;
  int rows;
};

// The caller's terminal size from a cursor-position probe; 80 columns and the caller's
// page length (else 25 rows) when nothing answers within 500 ms.
ScreenSize CallerScreenSize(DoorRun& run);

}  // namespace kit
