// Fills the door run's hooks with the kit's own key readers, watch and sysop-key dispatch.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

void ConnectDoorHooks(DoorRun& run);

}  // namespace kit
