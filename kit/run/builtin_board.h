// The board a door uses when a drop file starts it and no KORVEX names one: the sample
// board's configuration and string table (`doorkit init`), with every directory the
// working directory the board starts the door in, so NODE.n, the log and the capture are
// written there and the door's text files are looked for there.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/core/board_config.h"
#include "kit/core/door_run.h"
#include "kit/core/drop_file.h"

namespace kit {

// An entry of the built-in string table; the entries not listed are empty.
struct BuiltInString {
  std::int16_t index;
  std::string_view text;
};
std::span<const BuiltInString> BuiltInStrings();

// The configuration alone, as the sample's CONFIG.n holds it but for its directories.
BoardConfig BuiltInConfig();

// The configuration, with the sysop's name from the drop file where it has one.
void LoadBuiltInBoard(DoorRun& run, const DropFile& drop);

// The sample's string table into the run's heap blocks (allocated by then).
void LoadBuiltInStrings(DoorRun& run);

}  // namespace kit
