// The process's signals. SIGHUP and SIGTERM mean the caller is gone: a flag the door's
// watch reads the next time it waits or polls, and a byte on a pipe that ends the idle
// wait at once. SIGPIPE is ignored (a failed write tells the line it is gone). SIGWINCH
// marks the terminal resized. Signals that end the process (SIGINT sent from outside,
// SIGQUIT, faults) first run the emergency hook, which puts the terminal back.
#pragma once

namespace host::signals {

// `emergency` must be async-signal-safe; it runs at most once.
void Install(void (*emergency)());
// The handlers as they were before Install.
void Uninstall();

bool CallerGone();
bool TakeResized();
// Read end of the wake-up pipe, and emptying it.
int WakeFd();
void DrainWake();

// For tests: what SIGHUP would do.
void SimulateHangUp();

}  // namespace host::signals
