/*
 * Finds a board's nodes from its CONFIG.n files and prints one line for each, joining two sources:
 * the NODE.n record on disk and the node's live console socket. FindNodes works out the paths
 * once; ListNodes then probes the console, asks a live one whether the caller is paging, reads the
 * record and has ListLine put it in words. A page takes the place of the recorded status in the
 * text. A missing or malformed record or a dead console becomes words in the line, while a board
 * that cannot be read or has no nodes ends in BoardError.
 */
#include "tools/doorkit/nodes.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "kit/core/board_config.h"
#include "kit/core/board_limits.h"
#include "kit/core/node_status.h"
#include "platform/dos/dos_file.h"
#include "platform/host/console/console_probe.h"
#include "platform/host/console/console_socket.h"
#include "platform/host/console/console_stream.h"
#include "text/cp437.h"
#include "tools/doorkit/board_file.h"
#include "tools/doorkit/console_target.h"

namespace doorkit {
namespace {

// The node status codes the door writes, in words: for the list, and for a change line
// after the caller's name.
struct StatusWords {
  std::uint8_t code;
  const char* list;
  // A text that starts with an apostrophe joins the caller's name without a space; ChangeLine
  // looks at that first character.
  const char* change;
};
using N = kit::NodeStatus;
constexpr StatusWords kStatusWords[] = {
    {N::kPagingSysop, "in the pager", "is in the pager"},
    {N::kInSysopChat, "in chat", "is in chat"},
    {N::kEndedNormally, "idle", "is idle"},
    {N::kCallClosed, "call closed", "'s call is closed"},
};

// Null for a code not in the table; callers then print the number itself, so an unknown status is
// still shown.
const StatusWords* WordsFor(std::uint8_t code) {
  for (const StatusWords& w : kStatusWords)
    if (w.code == code) return &w;
  return nullptr;
}

std::string Glyphs(std::string_view cp437) {
  std::string out;
  // One byte may become several: 89h gives the two UTF-8 bytes of ë. The unsigned loop variable
  // keeps the upper half from turning negative.
  for (unsigned char c : cp437) out += text::Cp437ToUtf8(c);
  return out;
}

// CONFIG.n with n a node number as the door writes it (no leading zeros), in any case.
int ConfigNode(const std::string& name) {
  constexpr std::string_view kPrefix = "config.";
  // One to three characters must follow the prefix, so digits[0] below exists and stoi cannot
  // overflow. 0 stands for "not a node's file" throughout.
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 3) return 0;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return 0;
  const std::string digits = name.substr(kPrefix.size());
  // "CONFIG.12" gives 12, while "CONFIG.012" and "CONFIG.BAK" give 0. Refusing leading zeros keeps
  // two spellings from naming the same node.
  if (digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
  const int n = std::stoi(digits);
  return n <= kit::kHighestNode ? n : 0;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The door's own way of filling in the pattern; a pattern the door would refuse names no
// console.
std::string ConsolePath(const std::string& pattern, int node) {
  std::string error;
  return NodeConsolePath(pattern, node, error).value_or(std::string());
}

BoardNode NodeOf(const dos::Dos& dos, const std::string& config_path, int number,
                 const std::string& console_pattern) {
  kit::BoardConfig config;
  config.Load(ReadBytes(config_path));
  BoardNode node;
  node.number = number;
  // The system directory comes from this node's own CONFIG.n, so nodes of one board may keep their
  // NODE.n files in different places.
  const std::string dos_path = config.SystemDir().str() + "\\NODE." + std::to_string(number);
  dos::ResolvedPath resolved = dos::ResolvePath(dos, dos_path);
  // A path that does not resolve leaves node_file and node_dir empty; the node is still listed,
  // and ReadNodeState takes the empty name as no file.
  node.node_file = resolved.error == dos::kOk ? resolved.host : std::string();
  if (!node.node_file.empty())
    node.node_dir = std::filesystem::path(node.node_file).parent_path().string();
  if (!console_pattern.empty()) node.console = ConsolePath(console_pattern, number);
  return node;
}

const char* ConsoleWords(ConsoleState console) {
  switch (console) {
    case ConsoleState::kLive:
      return "console live";
    case ConsoleState::kStale:
      return "console stale";
    case ConsoleState::kRefused:
      return "console refused";
    case ConsoleState::kForeign:
      return "console served by another user, not by a door of yours";
    case ConsoleState::kNone:
      break;
  }
  return "no console";
}

}  // namespace

std::vector<BoardNode> FindNodes(const dos::Dos& dos, const std::string& board_dir,
                                 const std::string& console_pattern) {
  const dos::ResolvedPath dir = dos::ResolvePath(dos, board_dir);
  std::error_code ec;
  // Keyed by number, so node 2 comes before node 10, which a sort by file name would reverse.
  // emplace keeps the entry already there when two names differ only in case.
  std::map<int, std::string> configs;
  if (dir.error == dos::kOk) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.host, ec))
      if (int n = ConfigNode(entry.path().filename().string()); n && entry.is_regular_file(ec))
        configs.emplace(n, entry.path().string());  // the first match, as DOS would take
  }
  // A path that does not resolve and a directory that does not open give the same error, so
  // neither passes for a board without nodes.
  if (dir.error != dos::kOk || ec)
    throw BoardError(board_dir + ": the board directory cannot be read");
  std::vector<BoardNode> nodes;
  for (const auto& [n, path] : configs) nodes.push_back(NodeOf(dos, path, n, console_pattern));
  return nodes;
}

NodeState ReadNodeState(const std::string& node_file) {
  NodeState state;
  std::ifstream in(node_file, std::ios::binary);
  if (node_file.empty() || !in) return state;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  state.size = bytes.size();
  // The size is checked before Load, so only a record of the exact length is decoded. An empty
  // file also ends here, as malformed with 0 bytes.
  if (bytes.size() != kit::NodeStatus::kSize) {
    state.kind = NodeState::Kind::kMalformed;
    return state;
  }
  kit::NodeStatus record;
  record.Load(bytes);
  state.kind = NodeState::Kind::kStatus;
  state.code = record.Status();
  state.caller = Glyphs(record.Str(kit::NodeStatus::kUserName).view());
  // The size is kept for malformed files alone, where StatusInWords prints it. Resetting it gives
  // every well-formed record the same value.
  state.size = 0;
  return state;
}

ConsoleState ProbeConsole(const std::string& socket_path) {
  if (socket_path.empty()) return ConsoleState::kNone;
  switch (host::ProbeConsoleSocket(socket_path)) {
    case host::ConsoleProbe::kAnswers:
      return ConsoleState::kLive;
    case host::ConsoleProbe::kStale:
      return ConsoleState::kStale;
    case host::ConsoleProbe::kDenied:
      return ConsoleState::kRefused;
    case host::ConsoleProbe::kForeign:
      return ConsoleState::kForeign;
    // Any other probe result counts as no console.
    default:
      return ConsoleState::kNone;
  }
}

// The door tells a new viewer of a running page before it announces the screen's rows.
ConsolePage ReadConsolePage(const std::string& socket_path) {
  if (socket_path.empty()) return std::nullopt;
  std::string error;
  int fd = host::ConnectConsoleSocket(socket_path, error, false);
  if (fd < 0) return std::nullopt;
  host::ConsoleStream stream;
  ConsolePage page;
  std::string drawing;
  // One deadline for the whole exchange: the wait is worked out again on each turn, so a door that
  // sends a few bytes at a time cannot stretch it past about a second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (stream.rows() == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    // Time run out, a poll error or a closed connection ends the loop with whatever page was seen
    // so far, not with an error.
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    for (std::string_view in(buf, static_cast<std::size_t>(n)); !in.empty() && !stream.rows();) {
      // Feed returns how many bytes it took, so one read may need several turns. The drawing
      // output is thrown away, as only page events and the row count matter here.
      in.remove_prefix(stream.Feed(in, drawing));
      // The latest event wins: a page that has ended clears one seen earlier.
      if (auto e = stream.TakePageEvent()) page = e->paging ? ConsolePage(e->reason) : std::nullopt;
      drawing.clear();
    }
  }
  // Each break above leads here, so the socket is closed however the loop ended.
  close(fd);
  return page;
}

std::string StatusInWords(const NodeState& state) {
  switch (state.kind) {
    case NodeState::Kind::kNoFile:
      return "no status";
    case NodeState::Kind::kMalformed:
      return "unreadable status (" + std::to_string(state.size) + " bytes)";
    case NodeState::Kind::kStatus:
      break;
  }
  const StatusWords* words = WordsFor(state.code);
  return words ? words->list : "status " + std::to_string(state.code);
}

std::string ListLine(int node, const NodeState& state, ConsoleState console,
                     const ConsolePage& page) {
  std::string line = "node " + std::to_string(node) + ": ";
  // With the reason "help" this gives: node 3: PAGING "help", Ann, console live. The caller's name
  // is left out when the record is missing, malformed or has no name.
  if (page) {
    line += "PAGING \"" + *page + "\"";
    if (state.kind == NodeState::Kind::kStatus && !state.caller.empty())
      line += ", " + state.caller;
    return line + ", " + ConsoleWords(console);
  }
  line += StatusInWords(state);
  if (state.kind == NodeState::Kind::kStatus && !state.caller.empty()) line += ", " + state.caller;
  return line + ", " + ConsoleWords(console);
}

std::string ChangeLine(int node, const NodeState& state, const ConsolePage& page) {
  const std::string start = "node " + std::to_string(node) + ": ";
  const bool named = state.kind == NodeState::Kind::kStatus && !state.caller.empty();
  if (page) return start + (named ? state.caller + " is " : "") + "PAGING \"" + *page + "\"";
  if (!named) {
    // kNone matters: its words hold no comma, so the last ", " is the one before them, and "node
    // 3: idle, no console" is cut to "node 3: idle". The words for kForeign have a comma of their
    // own and would be cut in the middle.
    std::string line = ListLine(node, state, ConsoleState::kNone);
    return line.substr(0, line.rfind(", "));  // the list's words, without the console
  }
  const StatusWords* words = WordsFor(state.code);
  const std::string change = words ? words->change : "has status " + std::to_string(state.code);
  // Gives "Ann is idle" but "Ann's call is closed".
  return start + state.caller + (change[0] == '\'' ? "" : " ") + change;
}

void ListNodes(const std::vector<BoardNode>& nodes, std::ostream& out) {
  for (const BoardNode& node : nodes) {
    const ConsoleState console = ProbeConsole(node.console);
    // Only a console that answered the probe is asked for its page. Nodes are taken one after
    // another, so each live console that is slow to announce its rows can hold up the list by
    // about a second.
    const ConsolePage page =
        console == ConsoleState::kLive ? ReadConsolePage(node.console) : std::nullopt;
    out << ListLine(node.number, ReadNodeState(node.node_file), console, page) << "\n";
  }
  out.flush();
}

void NodesCommand(const dos::Dos& dos, const std::string& board_dir, bool follow) {
  std::string board = board_dir;
  // --board wins; KORVEX is looked up only when no directory was given.
  if (board.empty())
    if (const char* korvex = std::getenv("KORVEX")) board = korvex;
  if (board.empty()) throw BoardError("nodes: no board: give --board DIR or set KORVEX");
  // The consoles as `doorkit attach` finds them: DOORKIT_CONSOLE, else the board's own.
  const std::optional<std::string> console =
      ConsolePattern(board, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // getenv returns null for an unset name, and a std::string cannot be built from null.
        return value ? std::optional<std::string>(value) : std::nullopt;
      });
  // The board is not empty here, so ConsolePattern finds a pattern even with DOORKIT_CONSOLE
  // unset: "/b" gives "/b/console.%n".
  const std::vector<BoardNode> nodes = FindNodes(dos, board, console.value_or(""));
  if (nodes.empty()) throw BoardError(board + ": no CONFIG.n: not a board directory");
  // Both modes work on this one list of nodes, so a CONFIG.n added later is not picked up from
  // here.
  if (follow) {
    FollowNodes(nodes, std::cout);
  } else {
    ListNodes(nodes, std::cout);
  }
}

}  // namespace doorkit
