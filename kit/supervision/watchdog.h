// The watch kept while the door waits for keys: carrier, the minute tick with the event
// check, the incoming-call alert, and the caller's time.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

// Returns whether a local key was waiting when it started.
bool Watchdog(DoorRun& run);
void CheckTimeLeft(DoorRun& run);

}  // namespace kit
