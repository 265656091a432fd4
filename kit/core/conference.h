// Conference lookups in the board's text files, read on demand (nothing is cached).
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

text::Str ConferenceName(DoorRun& run, std::uint8_t conf);
text::Str ConferencePath(DoorRun& run, std::int16_t conf);
std::uint8_t LastFileDirectory(DoorRun& run, std::uint8_t conf);
std::int16_t ConferenceOrdinal(DoorRun& run, std::uint8_t conf);

}  // namespace kit
