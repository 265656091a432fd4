// The caller's bytes as the key readers take them: whether one can be taken, and a short
// wait for the next one with the watch kept (the rest of a key sequence, a terminal's
// answer).
#pragma once

#include <cstdint>
#include <optional>

#include "kit/core/door_run.h"

namespace kit {

// A caller's byte can be taken. Once the host reports the caller gone, bytes still
// buffered are left, so the pass goes to the watchdog, which ends the run.
bool CallerByteReady(DoorRun& run);
// The caller's next byte if one comes within `wait_ms`; none when the time passes first
// or a local key is waiting (the sysop's key is not kept waiting for the caller).
std::optional<std::uint8_t> CallerByteWithin(DoorRun& run, double wait_ms);
// The same for a terminal's answer, which a local key does not cut short.
std::optional<std::uint8_t> AnswerByteWithin(DoorRun& run, double wait_ms);
// Keeps the watch for up to `wait_ms` or until `done` says so.
void WatchWithin(DoorRun& run, double wait_ms, bool (*done)(DoorRun& run));

}  // namespace kit
