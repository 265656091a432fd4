// Display files shown to both sides (.PCB, .ANS or .ASC chosen by graphics mode).
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// Both answer whether the file could be opened; paging is on afterwards either way.
bool DisplayFile(DoorRun& run, const text::Str& name);
bool DisplayFilePlain(DoorRun& run, const text::Str& name);

}  // namespace kit
