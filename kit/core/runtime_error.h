// The door's end on a file error it does not handle: a run-time error.
#pragma once

#include <string_view>

#include "kit/core/door_run.h"

namespace kit {

// Ends the program with a run-time error: the run's hook before it runs first (it closes
// the serial port once the port is open), then one line naming the number, its meaning and
// the DOS path goes to the local console, and the program exits with the number as its
// code. A run-time error inside that hook does not run it again.
[[noreturn]] void RunTimeError(DoorRun& run, int code, std::string_view dos_path);

}  // namespace kit
