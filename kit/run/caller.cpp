/*
 * Lets a door read its caller through free functions on the DoorRun. Name, location, security,
 * page length and node are handed on as the run holds them, while the time left comes from the
 * watchdog at each call.
 */
#include "kit/run/caller.h"

#include "kit/supervision/watchdog.h"
#include "text/text_helpers.h"

namespace kit {

text::Str CallerName(DoorRun& run) {
  return run.info.UserName();
}

text::Str CallerLocation(DoorRun& run) {
  return run.info.UserLocation();
}

std::uint8_t CallerSecurity(DoorRun& run) {
  return run.info.Security();
}

std::int32_t CallerSecondsLeft(DoorRun& run) {
  return UpdateSecondsLeft(run);
}

std::int32_t CallerMinutesLeft(DoorRun& run) {
  const std::int32_t seconds = CallerSecondsLeft(run);
  // Division in C++ cuts toward zero, so a negative time is rounded down by hand: -1 and -60 both
  // give -1, and -61 gives -((59 + 61) / 60) = -2.
  return seconds >= 0 ? seconds / 60 : -((59 - seconds) / 60);
}

int CallerNode(DoorRun& run) {
  return run.NodeNumber;
}

// The same test as the @-codes and the display files make.
Graphics CallerGraphics(DoorRun& run) {
  // The mode is matched without regard to case, and whatever is not "ANS", an empty mode included,
  // counts as plain text.
  return text::UpperCase(run.info.GraphicsMode()) == "ANS" ? Graphics::kAnsi : Graphics::kAscii;
}

std::uint8_t CallerPageLength(DoorRun& run) {
  return run.info.PageLength();
}

}  // namespace kit
