// The two ends of a door run: the normal DoorDone, and CloseDoor, which never returns.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// The title line the closing path writes (73 characters, the last 13 blank).
inline constexpr char ExitBanner[] =
    "Harbour Doorkit Version 1.2 - written by M.Veld of Tidewater             ";
static_assert(sizeof(ExitBanner) - 1 == 73);

void DoorDone(DoorRun& run);
[[noreturn]] void CloseDoor(DoorRun& run, std::uint8_t code, const text::Str& reason,
                            bool sendHangUpText);

}  // namespace kit
