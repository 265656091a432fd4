// Display files shown to both sides (.PCB, .ANS or .ASC chosen by graphics mode).
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void DisplayFile(DoorRun& run, const text::Str& name);
void DisplayFilePlain(DoorRun& run, const text::Str& name);

}  // namespace kit
