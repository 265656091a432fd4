/*
 * Turns the caller's raw bytes into key presses and asks the caller's terminal for its size. Both
 * jobs read escape sequences through one timed read, where 0 means that nothing came in time, so a
 * silent caller ends the wait instead of holding up the door.
 */
#include "caller_keys_standin.h"

#include <cstdio>
#include <string>

#include "kit/comm/comm.h"
#include "kit/input/input.h"

namespace kit {
namespace {

constexpr double kProbeMs = 500;
constexpr double kSequenceMs = 50;

// The next byte from the caller within `ms`, or 0.
std::uint8_t CallerByteWithin(DoorRun& run, double ms) {
  const double until = run.machine.clock().MonotonicMs() + ms;
  while (!ComCharReady(run)) {
    if (run.machine.clock().MonotonicMs() >= until) return 0;
    run.machine.ActWithinMs(until - run.machine.clock().MonotonicMs());
    run.machine.IdlePoll();
  }
  return ComReadChar(run);
}

std::uint8_t ScanOf(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    default:
      return 0;
  }
}

}  // namespace

KeyPress ReadKeyPress(DoorRun& run) {
  const std::uint8_t ch = WaitKey(run);
  if (ch != 27) return {ch, 0};
  const std::uint8_t intro = CallerByteWithin(run, kSequenceMs);
  // A lone Esc has nothing behind it within 50 ms and is passed on as 27.
  if (intro != '[' && intro != 'O') return {27, 0};
  const std::uint8_t scan = ScanOf(CallerByteWithin(run, kSequenceMs));
  return scan ? KeyPress{0, scan} : KeyPress{27, 0};
}

ScreenSize CallerScreenSize(DoorRun& run) {
  const int page = run.info.PageLength();
  ScreenSize size{80, page > 0 ? page : 25};
  // The terminal stops the cursor at its last cell, so the position it reports is its size:
  // ESC[25;80R means 25 rows, 80 columns.
  ComSendText(run, "\x1b[s\x1b[999;999H\x1b[6n\x1b[u");
  std::string answer;
  for (std::uint8_t b; answer.size() < 16 && (b = CallerByteWithin(run, kProbeMs)) != 0;) {
    answer.push_back(static_cast<char>(b));
    if (b == 'R') break;
  }
  int rows = 0, columns = 0;
  if (std::sscanf(answer.c_str(), "\x1b[%d;%dR", &rows, &columns) == 2 && rows > 0 && columns > 0)
    size = {columns, rows};
  return size;
}

}  // namespace kit
