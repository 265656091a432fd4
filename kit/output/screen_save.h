// The one saved local screen (SavedScreen), and the switch between 25 and 50 rows.
#pragma once

#include <cstdint>
#include <span>

#include "kit/core/door_run.h"

namespace kit {

// Layout of the saved screen block: the cells as text video memory holds them (character,
// attribute, row by row), the cursor inside the text window at the time of saving, and
// how many bytes of cells were saved.
struct ScreenImage {
  static constexpr std::size_t kCells = 10000;
  static constexpr std::size_t kCursorColumn = 10000;
  static constexpr std::size_t kCursorRow = 10001;
  static constexpr std::size_t kSavedBytes = 10002;  // 16-bit, little-endian
  static constexpr std::size_t kBlockBytes = 10004;
};

// Text video memory at the segment the board names (B000h with its monochrome flag, else
// B800h). The emulated PC has one adapter: a segment where it has no memory gives an
// empty span.
std::span<std::uint8_t> TextVideoMemory(DoorRun& run);
// Bytes of cells of the screen mode the board's flags give (25, 30, 34, 43, 50 or 60
// rows, the first flag set); with no flag set, the door's own ScreenRows.
std::size_t ScreenModeBytes(DoorRun& run);

void SaveScreen(DoorRun& run);
// Does nothing when no screen is saved.
void RestoreScreen(DoorRun& run);
void ToggleScreenRows(DoorRun& run);
// At the door's end: the saved screen, when one is held, is given back.
void ReleaseSavedScreen(DoorRun& run);

}  // namespace kit
