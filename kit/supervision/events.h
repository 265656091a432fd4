// The board's timed events (EVENTS.n): the next one due, running it, and its status text.
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void RunEvents(DoorRun& run);
void EventAction(DoorRun& run);
text::Str NextEventText(DoorRun& run);

}  // namespace kit
