// The signals of `doorkit attach`: each one that matters becomes a byte on a pipe the
// attach loop polls, so nothing is done inside a handler but that write. A fault first
// gives the terminal back, then ends the process as it would have.
#pragma once

namespace host::attach_signals {

enum class Event { kNone, kEnd, kResize, kStop, kContinue };

// `restore` puts the terminal back; it must be async-signal-safe.
void Install(void (*restore)());
void Uninstall();
int Fd();
// The next signal that arrived, kNone when none is waiting.
Event Take();

}  // namespace host::attach_signals
