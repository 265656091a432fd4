// The two ends of a door run: the normal DoorDone, and CloseDoor, which never returns.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void DoorDone(DoorRun& run);
[[noreturn]] void CloseDoor(DoorRun& run, std::uint8_t code, const text::Str& reason,
                            bool sendHangUpText);

}  // namespace kit
