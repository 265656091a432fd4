// What the door keeps of the caller's keyboard and screen between reads: bytes a terminal
// probe read past (served first by the serial facade, so no key is lost), keys decoded
// and not yet given to the door, and what is known of the caller's screen.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace kit {

struct CallerKeysState {
  // Caller bytes taken off the line while a probe looked for its answer, in arrival order.
  std::deque<std::uint8_t> typed_ahead;
  // Keys read and not yet given (the characters of a sequence that is no key): ch, scan.
  std::deque<std::pair<std::uint8_t, std::uint8_t>> keys;
  // The caller's screen: asked once per run; rows 0 when nothing answered.
  bool screen_asked = false;
  bool window_asked = false;  // the line's protocol was asked for the window size
  // Cursor reports asked for and not read in time: one arriving late is no key either.
  int reports_due = 0;
  int probed_columns = 0;
  int probed_rows = 0;
};

}  // namespace kit
