// The sysop's two-row status bar, drawn straight into the screen cells.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void DrawStatusBar(DoorRun& run);
void EraseStatusBar(DoorRun& run);
void StatusBarWrite(DoorRun& run, std::uint8_t column, std::uint8_t row, const text::Str& s,
                    std::uint8_t attr);

}  // namespace kit
