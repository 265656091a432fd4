/*
 * Points the run's hooks at the kit's functions. The send-hold watch captures the run by
 * reference, so the run must outlive any call of it.
 */
#include "kit/run/door_hooks.h"

#include "kit/input/input.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/sysop_keys.h"

namespace kit {

void ConnectDoorHooks(DoorRun& run) {
  run.hooks.get_key = GetKey;
  run.hooks.input_field = InputField;
  run.hooks.check_time_left = CheckTimeLeft;
  run.hooks.watchdog = Watchdog;
  run.hooks.sysop_key = SysopKeyDispatch;
}

void ConnectSendHoldWatch(DoorRun& run) {
  run.line_hold.watch = [&run] {
    ServeClosingKeys(run);
    WatchSendHold(run);
  };
}

}  // namespace kit
