// The local ANSI emulator: the caller's stream, after @-code expansion, drawn on the
// sysop's screen inside the console's text window. It knows cursor movement and
// positioning, erasing, colours and attributes, and saving and restoring the cursor;
// everything else is drawn literally, escape character included.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// The emulator's start values: nothing pending, light grey on black, no attributes, no
// saved cursor.
void AnsiReset(DoorRun& run);
// One character of the caller's stream.
void AnsiPutChar(DoorRun& run, std::uint8_t ch);
// Each character as AnsiPutChar takes it; a run of plain characters outside a sequence
// is drawn in one write.
void AnsiPutText(DoorRun& run, std::string_view s);
// One character drawn with the current attributes and the control-character rules.
void AnsiOutChar(DoorRun& run, std::uint8_t ch);
// Each character drawn with AnsiOutChar, no sequence parsing.
void AnsiEmitLiteral(DoorRun& run, const text::Str& s);
// Takes the next numeric parameter off the front of the pending sequence; -1 for none.
// A parameter of three or more digits draws what is left of the sequence followed by
// `final_char` (the command being run) literally, drops the sequence and gives -1.
std::int16_t AnsiNextParam(DoorRun& run, std::uint8_t final_char);

}  // namespace kit
