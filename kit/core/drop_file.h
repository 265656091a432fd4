// Drop files: what a board of today writes about the call in place of the board's own
// caller record. DOOR32.SYS (11 lines), DOOR.SYS (52 lines, or the older 31) and
// DORINFOn.DEF or DORINFO.DEF (13 lines), told apart by the file's name in any letter case. Pure
// functions: the lines in, the caller and the line out, or the first line that is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/board_limits.h"

namespace kit {

enum class DropFormat { kDoor32, kDoorSys, kDorInfo };

// How the caller reaches the door.
enum class DropLink {
  kLocal,         // nobody on a line: a local node
  kHandleRaw,     // an inherited descriptor, bytes as they are
  kHandleTelnet,  // an inherited descriptor speaking telnet
  kComPort,       // the COM port of the file, as the door's settings attach it
};

struct DropFile {
  DropFormat format = DropFormat::kDoor32;
  DropLink link = DropLink::kLocal;
  int handle = -1;   // kHandleRaw, kHandleTelnet
  int com_port = 0;  // kComPort: 1..8
  std::int32_t speed = 0;
  std::string name;             // code page 437 bytes as the file holds them
  std::string location;         // empty where the format has none
  bool gives_location = false;  // the format has a place for it (not DOOR32.SYS)
  std::string sysop;            // the sysop's name where the format has one (not DOOR32.SYS)
  std::uint8_t security = 0;
  std::int32_t seconds_left = 0;
  bool ansi = false;
  std::optional<std::uint8_t> page_length;
  int node = 0;  // 1..225; 0 when the file names none (DORINFO.DEF): the command line's
  // Where the fields came from, for a refusal that comes later: the handle's line and the
  // node's line (0: the node is in the file's name).
  int handle_line = 0;
  int node_line = 0;
};

// What is wrong with a drop file: its line (from 1; 0 for the file as a whole) and why.
struct DropFileError {
  int line = 0;
  std::string what;
};

// DORINFO.DEF, as some boards name it, names no node.
inline constexpr int kDorInfoNamesNoNode = -1;

// The format a file name says, with DORINFOn.DEF's node in `dorinfo_node`
// (kDorInfoNamesNoNode for DORINFO.DEF). The name is the last component of the path;
// anything else is no drop file.
std::optional<DropFormat> DropFileFormat(std::string_view path, int& dorinfo_node);

// Reads the caller and the line from a drop file's lines (their ends already taken off; a
// byte-order mark before the first is skipped).
std::optional<DropFile> ParseDropFile(std::string_view path, const std::vector<std::string>& lines,
                                      DropFileError& error);

// "PATH line N: WHAT", or "PATH: WHAT" for the file as a whole.
std::string DropFileMessage(std::string_view path, const DropFileError& error);

}  // namespace kit
