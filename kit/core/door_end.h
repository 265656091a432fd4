// What a door asks to run when it ends, on every way out.
#pragma once

#include <functional>

#include "kit/core/door_run.h"

namespace kit {

/// Registers `cleanup` to run once when the door ends, whichever way it ends: the body's
/// return (after kit::DoorDone), a lost carrier, the caller's time up, the sysop's
/// hang-up or exit key, a run-time error. Cleanups run in the order they were registered,
/// after the kit's own closing steps (the line is closed by then: what they print reaches
/// the local screen only).
void OnDoorEnd(DoorRun& run, std::function<void()> cleanup);

// Runs the registered cleanups once each and forgets them; a cleanup registered while they
// run waits for the next call. One that ends the program does not stop the others: the
// first such ending leaves when all have run. Whoever ends the run (kit::RunDoor, a test)
// calls it.
void RunDoorEndCleanups(DoorRun& run);

}  // namespace kit
