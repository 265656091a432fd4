// Which console socket `doorkit attach` (and any tool that asks after a node's console)
// means: a NODE number resolved through a pattern, or a PATH as it stands.
//   DOORKIT_CONSOLE set      the pattern, as the door has it (as `doorkit nodes` takes it)
//   else --board DIR         DIR/console.%n
//   else KORVEX set          $KORVEX/console.%n
// A door started with DOORKIT_CONSOLE=$KORVEX/console.%n is so found by its node number
// with nothing set on the sysop's side but the board.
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

// Node `node`'s socket by `pattern`, as the door fills it in; none with `error` set when the
// door would refuse the pattern. `doorkit attach NODE` and `doorkit nodes` both find a
// node's console here.
std::optional<std::string> NodeConsolePath(const std::string& pattern, int node,
                                           std::string& error);

// The pattern a node's socket is found by, as above; none when nothing names one.
std::optional<std::string> ConsolePattern(
    const std::string& board_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv);

}  // namespace doorkit
