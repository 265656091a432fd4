#include "kit/comm/send_hold.h"

namespace kit {

SendHold::SendHold(DoorRun& run) : run_(run), minute_(run.machine.Now().minute) {}

bool SendHold::Pass(bool carrier) {
  LineHoldState& hold = run_.line_hold;
  if (hold.given_up || !hold.sends_wait || !carrier || run_.machine.CallerGone()) return false;
  int minute = run_.machine.Now().minute;
  if (minute != minute_) {
    minute_ = minute;
    if (++minute_changes_ >= kInactivityMinutes) {
      hold.given_up = true;
      return false;
    }
  }
  if (hold.watch) hold.watch();
  run_.machine.WaitMs(kPassMs);  // a caller's XON, a key or a signal ends it at once
  return true;
}

}  // namespace kit
