// The board's string table: 200 texts from STRS<language>.<node>, in four heap blocks.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// STRS<language>.<node> in the board's string directory.
text::Str StringTableName(const DoorRun& run);
std::uint8_t LoadStringTable(DoorRun& run);
text::Str GetStr(DoorRun& run, std::int16_t index);

}  // namespace kit
