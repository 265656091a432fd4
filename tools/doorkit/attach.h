// `doorkit attach NODE|PATH [--board DIR]`: a running node's local console on this
// terminal. Returns the exit code; the last word goes to standard error.
#pragma once

#include <string>

namespace doorkit {

int Attach(const std::string& node_or_path, const std::string& board_dir);

}  // namespace doorkit
