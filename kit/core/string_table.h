// The board's string table: 200 texts from STRS<language>.<node>, in four heap blocks.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace dos {
struct ResolvedPath;
}

namespace kit {

// STRS<language>.<node> in the board's string directory.
text::Str StringTableName(const DoorRun& run);
std::uint8_t LoadStringTable(DoorRun& run);
// The same for the table's name already looked up.
std::uint8_t LoadStringTable(DoorRun& run, const dos::ResolvedPath& found);
text::Str GetStr(DoorRun& run, std::int16_t index);
// Entry 1..200 set in memory as a loaded file would set it (the built-in board's table).
void PutStr(DoorRun& run, std::int16_t index, const text::Str& s);
// The four blocks given back at the door's end.
void ReleaseStringTable(DoorObject& object);

}  // namespace kit
