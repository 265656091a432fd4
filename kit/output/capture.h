// The capture file (KORCAP.n): completed screen lines copied from text video memory while
// capture is on; and the activity log (LOGn.TXT). Both live in the board's capture and
// log directory and take the door record's node number.
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// At start-up, when the door record has capture on: files opened from now on share
// read/write, deny none (42h); the capture file is appended to, or created. A failure is
// a run-time error.
void OpenCaptureFile(DoorRun& run);
void CloseCaptureFile(DoorRun& run);
// At the door's end, with capture on: the file closed and an error of it discarded
// (closing a capture file that never opened is not an error).
void ReleaseCapture(DoorRun& run);
// With capture on, the 80 characters of the screen row above the cursor as one line. On
// the first screen row there is no row above, and nothing is written.
void CaptureLine(DoorRun& run);
// Alt-Q: capture switched and the file opened or closed.
void ToggleCapture(DoorRun& run);
// One time-stamped line; nothing in local-only runs; errors lose the line silently.
void WriteLog(DoorRun& run, const text::Str& s);

}  // namespace kit
