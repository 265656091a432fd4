// The line flag auto: at the door's start the caller's terminal is asked, and a caller
// whose terminal shows UTF-8 gets the UTF-8 translation for the rest of the call.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

// Nothing happens unless the caller's line has the flag.
void FollowCallerCharset(DoorRun& run);

}  // namespace kit
