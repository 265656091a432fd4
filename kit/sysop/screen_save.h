// The one saved local screen, and the switch between 25 and 50 rows.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

void SaveScreen(DoorRun& run);
void RestoreScreen(DoorRun& run);
void ToggleScreenRows(DoorRun& run);

}  // namespace kit
