// `doorkit nodes`: every node of a board, what its NODE.n says it is doing and whether its
// console answers; with --follow, a line each time a node's status changes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace doorkit {

// A node of the board: one per CONFIG.n in the board directory.
struct BoardNode {
  int number = 0;
  std::string node_file;  // host path of NODE.n (the system directory of CONFIG.n)
  std::string node_dir;   // the directory it lies in; empty when that does not exist
  std::string console;    // host path of the node's console socket; empty without one
};

// What NODE.n says.
struct NodeState {
  enum class Kind { kNoFile, kMalformed, kStatus };
  Kind kind = Kind::kNoFile;
  std::uint8_t code = 0;
  std::string caller;  // UTF-8, every byte as its glyph
  std::size_t size = 0;
  bool operator==(const NodeState&) const = default;
};

enum class ConsoleState { kNone, kLive, kStale, kRefused };

// The nodes of the board in `board_dir` (a DOS path, as KORVEX is), in node order.
// `console_pattern` is DOORKIT_CONSOLE: `%n` stands for the node number. Throws BoardError
// when the board directory cannot be read.
std::vector<BoardNode> FindNodes(const dos::Dos& dos, const std::string& board_dir,
                                 const std::string& console_pattern);
NodeState ReadNodeState(const std::string& node_file);
ConsoleState ProbeConsole(const std::string& socket_path);

// A page the node's console tells of: its reason as typed (UTF-8), while it runs.
using ConsolePage = std::optional<std::string>;
// Asks the console at `socket_path` whether a page runs now (a door that answers tells a
// new viewer at once); none when it does not, or nothing answers within a second.
ConsolePage ReadConsolePage(const std::string& socket_path);

// "in the pager", "idle", "status 12", "no status": what NODE.n says, in words.
std::string StatusInWords(const NodeState& state);
// "node 3: in the pager, Ann Caller, console live";
// while a page runs: "node 3: PAGING "need help", Ann Caller, console live"
std::string ListLine(int node, const NodeState& state, ConsoleState console,
                     const ConsolePage& page = std::nullopt);
// "node 3: Ann Caller is in the pager"; while a page runs: "node 3: Ann Caller is PAGING
// "need help""
std::string ChangeLine(int node, const NodeState& state, const ConsolePage& page = std::nullopt);

void ListNodes(const std::vector<BoardNode>& nodes, std::ostream& out);
// Lists the nodes, then prints a change line each time a NODE.n changes or a node's
// console tells that a page starts or stops, until SIGINT,
// SIGTERM or SIGHUP arrives, or `stop_fd` (when not -1) becomes readable. Throws BoardError
// when the watch cannot be set up.
void FollowNodes(const std::vector<BoardNode>& nodes, std::ostream& out, int stop_fd = -1);

// The subcommand: the board from `board_dir`, else KORVEX; the consoles from DOORKIT_CONSOLE.
// Throws BoardError when there is no board to look at.
void NodesCommand(const dos::Dos& dos, const std::string& board_dir, bool follow);

}  // namespace doorkit
