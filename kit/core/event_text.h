// The next timed event as the status bar shows it, and the event action byte's layout that
// the event schedule fills in.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// Action byte: the code in bits 0-3, then the flags.
inline constexpr std::uint8_t kEventCodeMask = 0x0F;
inline constexpr std::uint8_t kEventStatusNo = 0x10;   // status text ends " No   "
inline constexpr std::uint8_t kEventStatusYes = 0x20;  // status text ends " Yes  "
inline constexpr std::uint8_t kEventOnHook = 0x40;
inline constexpr std::uint8_t kEventOffHook = 0x80;

// The codes, as the schedule's keywords set them.
inline constexpr std::uint8_t kEventNone = 0;
inline constexpr std::uint8_t kEventReset = 1;
inline constexpr std::uint8_t kEventExit = 2;
inline constexpr std::uint8_t kEventOnlineDoor = 3;
inline constexpr std::uint8_t kEventCdPlay = 4;
inline constexpr std::uint8_t kEventCdStop = 5;
inline constexpr std::uint8_t kEventTypeFile = 6;
inline constexpr std::uint8_t kEventOfflineDoor = 7;
inline constexpr std::uint8_t kEventBeep = 8;
inline constexpr std::uint8_t kEventLogoff = 9;

// What the door does with an event that has come due is read from the code's bits, the
// first test that holds winning: bits 0 and 3 end the call, bit 3 beeps, bits 1 and 2
// with " Yes  " and without " No   " show the argument's file, bit 2 keeps the border red.
inline bool EventLogsOff(std::uint8_t action) {
  return (action & kEventLogoff) == kEventLogoff;
}
inline bool EventBeeps(std::uint8_t action) {
  return (action & kEventBeep) != 0;
}
inline bool EventShowsFile(std::uint8_t action) {
  return (action & kEventTypeFile) == kEventTypeFile && (action & kEventStatusYes) &&
         !(action & kEventStatusNo);
}
inline bool EventKeepsBorder(std::uint8_t action) {
  return (action & kEventCdPlay) != 0;
}

text::Str NextEventText(DoorRun& run);

}  // namespace kit
