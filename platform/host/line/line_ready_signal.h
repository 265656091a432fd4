// The host's word that a caller's line has input, while the door is too busy to wait for
// it: the kernel sends SIGIO to the thread that owns the line when its descriptor becomes
// readable (or hangs up), and the handler only counts. A line reads when the count has
// moved, so a door sending a screen full makes no read that finds nothing.
#pragma once

#include <atomic>

namespace host {

// Asks for the signal on `fd`, to the calling thread. False when the descriptor cannot
// give it (a regular file, say): such a line must look for itself.
bool SignalWhenReadable(int fd);
// The same for a descriptor whose file type (st_mode) and status flags (F_GETFL) the
// caller has at hand: no second look at either.
bool SignalWhenReadable(int fd, unsigned mode, int flags);

// Moves on every signal from any line.
inline std::atomic<unsigned> line_ready_signals{0};
inline unsigned LineReadySignals() {
  return line_ready_signals.load(std::memory_order_relaxed);
}

}  // namespace host
