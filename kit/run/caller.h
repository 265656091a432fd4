// The caller as a door reads them: typed fields of the board's caller record (or of the
// drop file laid over it), valid from kit::DoorStartup on.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

/// How the caller's terminal shows the door's output.
enum class Graphics {
  kAscii,  ///< plain text: no colour, no cursor moves
  kAnsi,   ///< ANSI colours and cursor moves
};

/// The caller's name, as the board knows them (code page 437).
text::Str CallerName(DoorRun& run);
/// Where the caller calls from; empty when the board did not say.
text::Str CallerLocation(DoorRun& run);
/// The caller's security level, 0..255.
std::uint8_t CallerSecurity(DoorRun& run);
/// The caller's time left in this door now, in seconds: the time the board allowed less
/// the time since the door started, counted in clock-minute changes as the status bar
/// counts it (0 or less: the caller's time is up, and the next key wait ends the door).
std::int32_t CallerSecondsLeft(DoorRun& run);
/// The same in whole minutes, rounded down.
std::int32_t CallerMinutesLeft(DoorRun& run);
/// The node the door runs on (1..225).
int CallerNode(DoorRun& run);
/// ANSI or plain text, as the board (or the sysop's key) set it.
Graphics CallerGraphics(DoorRun& run);
/// Lines on the caller's screen before a more-prompt; 0 when the board gave none.
std::uint8_t CallerPageLength(DoorRun& run);

}  // namespace kit
