// The process's signals. SIGHUP and SIGTERM mean the caller is gone: a flag the door's
// watch reads the next time it waits or polls, and a byte on a pipe that ends the idle
// wait at once. SIGPIPE is ignored (a failed write tells the line it is gone). SIGWINCH
// marks the terminal resized. Every other signal that would end the process (SIGINT
// sent from outside, SIGQUIT, SIGUSR1, faults...) first runs the emergency hook, which
// puts the terminal back and writes the dump, then ends the process as it would have.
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

}  // namespace host::signals
