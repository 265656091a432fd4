// The watch kept while the door waits for keys: carrier, the minute tick with the event
// check, the incoming-call alert, and the caller's time.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

// Returns whether a local key was waiting when it started.
bool Watchdog(DoorRun& run);
void CheckTimeLeft(DoorRun& run);
// The time check's count: the caller's seconds left now (time allowed less the time since
// the entry time), written to the door record. Ends nothing.
std::int32_t UpdateSecondsLeft(DoorRun& run);
// The time part of the watch of a send held by a caller who stopped reading
// (kit/comm/send_hold.h): a caller whose time ran out is closed as the time check closes
// them. Start-up runs the sysop's closing keys before it; the hold itself watches the
// carrier and the signals.
void WatchSendHold(DoorRun& run);

// The border (overscan) colour, as the video BIOS sets it (function 10h, subfunction 01h).
void SetBorderColor(DoorRun& run, std::uint8_t colour);
// The keyboard lock lights: bits of the BIOS keyboard flag byte at 40h:17h.
void SetCapsLight(DoorRun& run, bool on);
void SetNumLight(DoorRun& run, bool on);
void SetScrollLight(DoorRun& run, bool on);

}  // namespace kit
