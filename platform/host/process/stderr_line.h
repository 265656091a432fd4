// The door's lines on standard error, written so that a standard error nobody reads (a
// pipe the board drains only after the door ends, a terminal held by XOFF) never blocks
// the door: a line waits at most kStderrWaitMs for room, then is lost, and the next line
// that gets through says how many were. A line goes out in one write, so lines never
// interleave with another writer's as long as the pipe takes them.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

constexpr int kStderrWaitMs = 1000;

// Where standard error is written without blocking: a descriptor of its own on the same
// pipe or terminal (opened through /proc/self/fd/2, so the board's descriptor keeps its
// flags), or standard error itself for a regular file or a socket. Async-signal-safe.
struct StderrTarget {
  int fd = 2;
  bool socket = false;
  bool own = false;  // fd is ours to close
};
StderrTarget OpenStderrTarget();
// Writes all of `bytes` by the monotonic moment `deadline_ms` (clock_gettime in ms), or
// fails. Async-signal-safe.
bool WriteBefore(const StderrTarget& target, const char* bytes, std::size_t size, long deadline_ms);
long MonotonicMs();

// The door's own line (its program name already in front): the text and a line end,
// within kStderrWaitMs. Returns whether it got through.
bool WriteStderrLine(std::string_view line);

}  // namespace host
