#include "kit/comm/send_hold.h"

namespace kit {

SendHold::SendHold(DoorRun& run) : run_(run), minute_(run.machine.Now().minute) {}

bool SendHold::Pass(bool carrier) {
  LineHoldState& hold = run_.line_hold;
  if (hold.given_up || !hold.sends_wait || !carrier || run_.host.CallerGone()) return false;
  int minute = run_.machine.Now().minute;
  if (minute != minute_) {
    minute_ = minute;
    if (++minute_changes_ >= kInactivityMinutes) {
      hold.given_up = true;
      return false;
    }
  }
  if (hold.watch) hold.watch();
  // A caller's XON, a key or a signal ends the wait early; input the door does not take
  // yet (a full ring) must not turn the hold into a spin, so each pass lasts its time.
  dos::Clock& clock = run_.machine.clock();
  const double start_ms = clock.MonotonicMs();
  run_.machine.WaitMs(kPassMs);
  const double left_ms = kPassMs - (clock.MonotonicMs() - start_ms);
  if (left_ms >= 1) run_.machine.DelayMs(static_cast<std::uint32_t>(left_ms));
  return true;
}

}  // namespace kit
