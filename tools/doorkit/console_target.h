// Which console socket `doorkit attach` (and any tool that asks after a node's console)
// means: a NODE number resolved through a pattern, or a PATH as it stands.
//   --board DIR given        DIR/console.%n
//   else DOORKIT_CONSOLE     the pattern the door has
//   else KORVEX set          $KORVEX/console.%n
// A door started with DOORKIT_CONSOLE=$KORVEX/console.%n is so found by its node number
// with no setting at all on the sysop's side.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace doorkit {

struct ConsoleTarget {
  std::string path;
  std::string what;  // "node 3", or the path, for messages
};

// The default socket name in a board's directory.
constexpr const char* kBoardConsolePattern = "console.%n";

// `getenv` looks up the environment (a test passes its own). Throws BoardError.
ConsoleTarget ResolveConsoleTarget(
    const std::string& node_or_path, const std::string& board_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv);

// The pattern a node's socket is found by, as above; none when nothing names one.
std::optional<std::string> ConsolePattern(
    const std::string& board_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv);

}  // namespace doorkit
