// Start-up from a drop file: the board's CONFIG.n gives the board, the drop file the
// caller. The board's caller record, where there is one, is the template the drop file's
// fields are laid over, in memory only; the caller's line is the one the file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/core/door_run.h"
#include "kit/core/drop_file.h"
#include "platform/dos/dos.h"

namespace kit {

inline constexpr char kDropFileSetting[] = "DOORKIT_DROPFILE";

// The drop file of this call, as the --dropfile option gives it; the same as setting
// DOORKIT_DROPFILE.
void UseDropFile(dos::Dos& dos, std::string_view path);

// Reads the drop file when one is set. A file that cannot be read, or holds a field that
// cannot be read, ends the door here (exit 1) with one line naming the file, the line and
// what is wrong, on the local screen and on standard error.
std::optional<DropFile> ReadDropFileOnStart(DoorRun& run);

// The node the command line names must be the file's.
void CheckDropNode(DoorRun& run, const DropFile& drop, int command_line_node);

// Lays the file over the caller record as loaded (`had_record` false: there was none) and
// over the configuration's line, then attaches the caller's line. An inherited handle
// that is not an open descriptor ends the door before anything reaches the caller.
void StartFromDropFile(DoorRun& run, const DropFile& drop, bool had_record);

}  // namespace kit
