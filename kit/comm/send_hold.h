// A send that finds no room on the caller's line (the host full, CTS down, XOFF held)
// holds the door's output, pass by pass, for as long as the caller is connected: nothing
// the door sends is dropped while they are. The hold ends with room, with the carrier
// gone or the host's word that the caller is gone (the byte is lost with the line), or
// when the line has taken nothing for the inactivity limit: the line then counts as lost,
// so the door's watch ends the run through its lost-carrier path. Each pass runs the
// run's hold watch and waits a few milliseconds on the host's inputs (a byte from the
// caller, a key, a signal end the wait at once), so a held door costs next to nothing.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

// Clock-minute changes without a key (WaitKey) or without room on the line (a held send)
// after which the caller counts as gone.
inline constexpr std::uint32_t kInactivityMinutes = 5;

class SendHold {
 public:
  static constexpr std::uint32_t kPassMs = 10;

  explicit SendHold(DoorRun& run);
  // One pass of the wait; `carrier` as the driver sees the line. False when the wait is
  // over without room: the byte is not to wait any longer.
  bool Pass(bool carrier);

 private:
  DoorRun& run_;
  int minute_;
  std::uint32_t minute_changes_ = 0;
};

}  // namespace kit
