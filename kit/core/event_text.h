// The next timed event as the status bar shows it, and the event action byte's layout that
// the event schedule fills in.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// Action byte: the code in bits 0-3, then the flags.
inline constexpr std::uint8_t kEventCodeMask = 0x0F;
inline constexpr std::uint8_t kEventStatusNo = 0x10;   // status text ends " No   "
inline constexpr std::uint8_t kEventStatusYes = 0x20;  // status text ends " Yes  "
inline constexpr std::uint8_t kEventOnHook = 0x40;
inline constexpr std::uint8_t kEventOffHook = 0x80;

text::Str NextEventText(DoorRun& run);

}  // namespace kit
