// What the door knows of a caller's line that stops taking bytes: whether a send may still
// wait for room, whether the line has been given up, and the watch each waiting pass runs.
#pragma once

#include <functional>

namespace kit {

struct LineHoldState {
  // The line took nothing for the whole inactivity limit: from then on it counts as lost
  // (ComCarrier answers false) and nothing waits for it.
  bool given_up = false;
  // Cleared once the door closes: its last words do not wait for a caller who stopped
  // reading.
  bool sends_wait = true;
  // Runs on each pass of a held send: the watch kept above the comm layer (the sysop's
  // closing keys, the time left). Start-up fills it; it may end the run.
  std::function<void()> watch;
};

}  // namespace kit
