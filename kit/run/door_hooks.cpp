/*
 * Stores the kit's functions in the run's hooks, so that code holding only a DoorRun can reach
 * them. Connecting calls none of them.
 */
#include "kit/run/door_hooks.h"

#include "kit/input/input.h"
#include "kit/output/capture.h"
#include "kit/output/screen_save.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/sysop_keys.h"

namespace kit {

void ConnectDoorHooks(DoorRun& run) {
  run.hooks.get_key = GetKey;
  run.hooks.input_field = InputField;
  run.hooks.check_time_left = CheckTimeLeft;
  run.hooks.watchdog = Watchdog;
  run.hooks.sysop_key = SysopKeyDispatch;
  run.hooks.release_capture = ReleaseCapture;
  run.hooks.release_saved_screen = ReleaseSavedScreen;
}

void ConnectSendHoldWatch(DoorRun& run) {
  // The lambda keeps a reference to the run, so the run must outlive the watch and stay at the
  // same address.
  run.line_hold.watch = [&run] {
    ServeClosingKeys(run);
    WatchSendHold(run);
  };
}

}  // namespace kit
