/*
 * Turns what the user names, a node number or a socket path, into the socket to open and a label
 * for messages. Text that is not a number passes through as a path; a number is checked against
 * the node range, then a pattern is chosen and filled in with it. The two pattern helpers report
 * failure by an empty optional, which ResolveConsoleTarget turns into a BoardError.
 */
#include "tools/doorkit/console_target.h"

#include "kit/core/board_limits.h"
#include "platform/host/console/console_path.h"
#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

std::string InDirectory(const std::string& dir) {
  // back() needs a non-empty dir, which both callers check first. "/b" and "/b/" both give
  // "/b/console.%n".
  return dir.back() == '/' ? dir + kBoardConsolePattern : dir + "/" + kBoardConsolePattern;
}

// A node number as the door takes it: 1 to 225.
std::optional<int> NodeNumber(const std::string& s) {
  // Three digits at most, so stoi cannot overflow. 0 and 226 still pass here and fail the range
  // check in ResolveConsoleTarget.
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(s);
}

}  // namespace

std::optional<std::string> NodeConsolePath(const std::string& pattern, int node,
                                           std::string& error) {
  return host::ExpandConsolePath(pattern, node, error);
}

std::optional<std::string> ConsolePattern(
    const std::string& board_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv) {
  // A variable set to an empty text counts as unset, and the search goes on.
  if (auto pattern = getenv("DOORKIT_CONSOLE"); pattern && !pattern->empty()) return pattern;
  if (!board_dir.empty()) return InDirectory(board_dir);
  if (auto korvex = getenv("KORVEX"); korvex && !korvex->empty()) return InDirectory(*korvex);
  return std::nullopt;
}

ConsoleTarget ResolveConsoleTarget(
    const std::string& node_or_path, const std::string& board_dir,
    const std::function<std::optional<std::string>(const char*)>& getenv) {
  std::optional<int> node = NodeNumber(node_or_path);
  // "1000" has four digits and so is taken as a path; a socket file named "7" has to be given as
  // "./7".
  if (!node) {
    if (node_or_path.empty()) throw BoardError("no console named");
    return {node_or_path, node_or_path};
  }
  std::string what = "node " + std::to_string(*node);
  if (*node < kit::kLowestNode || *node > kit::kHighestNode)
    throw BoardError(what + ": nodes are " + std::to_string(kit::kLowestNode) + " to " +
                     std::to_string(kit::kHighestNode));
  std::optional<std::string> pattern = ConsolePattern(board_dir, getenv);
  if (!pattern)
    throw BoardError(what + ": set DOORKIT_CONSOLE as the door has it, or give --board DIR");
  std::string error;
  std::optional<std::string> path = NodeConsolePath(*pattern, *node, error);
  if (!path) throw BoardError("DOORKIT_CONSOLE: " + error);
  return {*path, what};
}

}  // namespace doorkit
