// The capture file (KORCAP.n): completed screen lines copied from video memory; and the
// activity log (LOGn.TXT).
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void OpenCaptureFile(DoorRun& run);
void CloseCaptureFile(DoorRun& run);
void CaptureLine(DoorRun& run);
void ToggleCapture(DoorRun& run);
void WriteLog(DoorRun& run, const text::Str& s);

}  // namespace kit
