// The process's signals. SIGHUP and SIGTERM, and SIGINT and SIGQUIT sent from outside
// (the terminal's own keys send none in raw mode), mean the caller is gone: a flag the
// door's watch reads the next time it waits or polls, and a byte on a pipe that ends the
// idle wait at once. SIGPIPE is ignored (a failed write tells the line it is gone).
// SIGWINCH marks the terminal resized. SIGTSTP runs the suspend hook (the terminal put
// back for the shell) before the process stops; SIGCONT ends the idle wait, whose screen
// refresh takes the terminal back. Every other signal that would end the process (SIGUSR1,
// faults...) first runs the emergency hook, where there is one, which puts the terminal
// back and writes the dump, then ends the process as it would have.
#pragma once

namespace host::signals {

// `emergency` and `suspend` must be async-signal-safe; `emergency` runs at most once.
// Without an emergency hook the fatal signals keep their own action (ending the process
// is all a handler would do), until WatchFatal gives them one.
void Install(void (*emergency)(), void (*suspend)() = nullptr);
// From now on the fatal signals run `emergency` first: a duty that came after Install.
void WatchFatal(void (*emergency)());
// The handlers as they were before Install.
void Uninstall();

bool CallerGone();
bool TakeResized();
// Read end of the wake-up pipe, and emptying it.
int WakeFd();
void DrainWake();

}  // namespace host::signals
