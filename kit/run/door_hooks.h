// Fills the door run's hooks with the kit's own key readers, watch and sysop-key dispatch,
// and the output's steps of the closing paths.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

void ConnectDoorHooks(DoorRun& run);
// The watch of a send held by a caller who stopped reading: the sysop's closing keys,
// then the caller's time.
void ConnectSendHoldWatch(DoorRun& run);

}  // namespace kit
