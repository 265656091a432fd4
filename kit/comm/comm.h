// The serial facade: every other part of the door reaches the caller's line through
// these operations. The port's open (ComCheckDriver, ComOpen) picks the driver's calls
// once from the configured speed and driver kind (kit/core/com_driver.h); each operation
// then goes straight to them. With speed 0, another kind, or before the open, there is no
// line: an operation does nothing and a query answers false.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

bool ComCharReady(DoorRun& run);
std::uint8_t ComReadChar(DoorRun& run);
bool ComCarrier(DoorRun& run);
bool ComRinging(DoorRun& run);
void ComSendText(DoorRun& run, const text::Str& s);
void ComSendLine(DoorRun& run, const text::Str& s);
// Bytes of any length, as ComSendText of its pieces one after the other sends them (a
// display's block at once).
void ComSendRun(DoorRun& run, std::string_view bytes);
// What ComSendLine sends after its text on this line's driver (empty with no line).
std::string_view ComLineEnd(const DoorRun& run);
void ComFlushInput(DoorRun& run);
void ComHangUp(DoorRun& run);
void ComCheckDriver(DoorRun& run);
void ComOpen(DoorRun& run);
void ComClose(DoorRun& run);
// Whether the configured port has a line behind it; true on a node that needs none (a
// local node, no driver kind) and on a port the machine has no card for.
bool ComLineAttached(DoorRun& run);
// Start-up's open sequence: ComCheckDriver, then ComOpen.
void OpenComm(DoorRun& run);
// The caller has left: no carrier on a node with a modem and a caller on the line (a line
// given up by a held send counts), or the host's word that the caller is gone (a hang-up
// or termination signal), which ends a local run too.
bool CallerLost(DoorRun& run);
// Its first half alone: no carrier on a node with a modem and a caller on the line.
bool CarrierLost(DoorRun& run);

}  // namespace kit
