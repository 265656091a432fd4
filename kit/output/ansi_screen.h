// The local ANSI emulator: the caller's stream, after @-code expansion, drawn on the
// sysop's screen inside the console's text window.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void AnsiReset(DoorRun& run);
void AnsiPutChar(DoorRun& run, std::uint8_t ch);
void AnsiOutChar(DoorRun& run, std::uint8_t ch);
void AnsiEmitLiteral(DoorRun& run, const text::Str& s);
std::int16_t AnsiNextParam(DoorRun& run);

}  // namespace kit
