// Key and line input from both keyboards: the caller's line and the sysop's keyboard.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

bool KeyWaiting(DoorRun& run);
std::uint8_t WaitKey(DoorRun& run);
// A key from the sysop's keyboard alone (the caller's bytes stay where they are), with the
// watch kept as WaitKey keeps it: carrier, signals, events, the caller's time.
std::uint8_t WaitLocalKey(DoorRun& run);
std::uint8_t GetKey(DoorRun& run);
text::Str InputLine(DoorRun& run, std::int16_t maxLength);
text::Str InputField(DoorRun& run, std::int16_t maxLength);

}  // namespace kit
