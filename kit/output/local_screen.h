// The local text area: cleared sparing the status bar rows when the bar is shown.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

void ClearLocalScreen(DoorRun& run);

}  // namespace kit
