// The board's timed events (EVENTS.n): the next one due, and running it.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

void RunEvents(DoorRun& run);
void EventAction(DoorRun& run);

}  // namespace kit
