// Whether a file the board names (a DOS path) exists, as every folder of the kit asks it.
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

bool FileExists(DoorRun& run, const text::Str& path);

}  // namespace kit
