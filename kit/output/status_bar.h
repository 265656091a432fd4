// The sysop's two-row status bar, drawn straight into the screen cells through the video
// BIOS, outside the text window in which the door's output scrolls; and the cursor and
// blink services around it.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// The bar's rows at the top of the screen; while it is shown the door's text window
// starts below them.
inline constexpr int kStatusBarRows = 2;
// StatusPage while the bar shows an incoming call.
inline constexpr std::uint8_t kIncomingCallPage = 16;

// Redraws rows 1 and 2 from the records when the bar is shown; always leaves the cursor
// visible. Cursor, console colours and the text window's contents are kept.
void DrawStatusBar(DoorRun& run);
// Blanks rows 1 and 2; the cursor is left at column 1 of row 3.
void EraseStatusBar(DoorRun& run);
// The text from the cursor to the right, one cell at a time with `attr`; what would fall
// beyond column 80 is not shown. Neither scrolls nor changes the console's colours.
void StatusBarWrite(DoorRun& run, std::uint8_t attr, const text::Str& s);
// true: attribute bit 7 blinks; false: it selects bright backgrounds.
void SetBlinkMode(DoorRun& run, bool blink);
void ShowCursor(DoorRun& run);
void HideCursor(DoorRun& run);

}  // namespace kit
