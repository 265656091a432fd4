// The one output path: every text goes to the caller and to the sysop's screen.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void Print(DoorRun& run, const text::Str& s);
void PrintLn(DoorRun& run, const text::Str& s);
void PrintPlain(DoorRun& run, const text::Str& s);
void PrintPlainLn(DoorRun& run, const text::Str& s);
void PrintLocal(DoorRun& run, const text::Str& s);
// Text someone typed (a chat line, a word the chat's wrap carries), shown on both screens
// and sent as Print would, but as it stands: an @ or a Ctrl-A in it is a character, never
// a code.
void PrintTyped(DoorRun& run, const text::Str& s);
// The same on the local screen only, in the colours the last PrintLocal set.
void PrintLocalTyped(DoorRun& run, const text::Str& s);
void EchoLocal(DoorRun& run, const text::Str& s);
void CursorLeft(DoorRun& run, std::int16_t count);
void CursorRight(DoorRun& run, std::int16_t count);
void GotoXY(DoorRun& run, std::int16_t column, std::int16_t row);
void EraseBack(DoorRun& run, std::uint8_t count);
void EnterPrompt(DoorRun& run);
void MorePrompt(DoorRun& run);

}  // namespace kit
