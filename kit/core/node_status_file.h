// NODE.n written from the door run: what the node is doing, for the board to read.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// Replaces the node's status file with one record; the text is cut at its 20 characters.
void WriteNodeStatus(DoorRun& run, std::uint8_t status, const text::Str& s);

}  // namespace kit
