// Door start-up: from a bare process to a running door, and the node status writer.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void DoorStartup(DoorRun& run);
void WriteNodeStatus(DoorRun& run, std::uint8_t status, const text::Str& s);
bool FileExists(DoorRun& run, const text::Str& path);

}  // namespace kit
