// The sysop's local file view (Alt-V): a file named at the local keyboard, shown to both
// sides.
#pragma once

#include "kit/core/door_run.h"

namespace kit {

// The name is asked for on the local screen only, over a saved copy of it; the file is
// then shown with paging on and closed with the enter prompt.
void LocalFileView(DoorRun& run);

}  // namespace kit
