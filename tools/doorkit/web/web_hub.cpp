/*
 * Keeps the connected browsers told of the board's nodes and passes their keys on to the consoles.
 * News comes from the directory watch and the console callbacks; the list of nodes goes out as
 * JSON to all joined sessions, while drawings and row counts go only to those viewing that node.
 * In the other direction OnMessage turns a browser's text into opening a node, leaving it or
 * sending it keys. nodes_ and sessions_ are shared by all of this without a lock, because one
 * event loop runs it. Start comes before the loop, as it reads the first states and connects the
 * consoles.
 */
#include "tools/doorkit/web/web_hub.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/core/node_status.h"
#include "tools/doorkit/web/web_keys.h"
#include "tools/doorkit/web/web_session.h"
#include "tools/doorkit/web/web_token.h"

namespace doorkit::web {
namespace {

std::string DirOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}
std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// NODE.n's time left; -1 when it has none to give.
int SecondsLeft(const std::string& node_file) {
  // A missing file needs no check of its own: the failed stream yields no bytes, the size below
  // does not match, and the answer is -1. A file caught half written ends the same way.
  std::ifstream in(node_file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (bytes.size() != kit::NodeStatus::kSize) return -1;
  kit::NodeStatus record;
  record.Load(bytes);
  return record.SecondsLeft();
}

// "none" covers both a node without a console and one whose console is neither live nor refused.
const char* ConsoleWord(const NodeConsole* console) {
  if (!console) return "none";
  if (console->live()) return "live";
  return console->refused() ? "refused" : "none";
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
  // characters; they are copied as they are.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Hub::Hub(boost::asio::io_context& io, std::vector<BoardNode> nodes, std::string token_file,
         std::string token, int& connections)
    : io_(io),
      token_file_(std::move(token_file)),
      token_(std::move(token)),
      watch_(io, [this](const std::string& dir, const std::string& name) { Changed(dir, name); }),
      connections_(connections) {
  // nodes_ is filled here and does not grow later, so the pointers Find hands out stay good.
  for (BoardNode& b : nodes) nodes_.push_back(Node{std::move(b), {}, -1, nullptr});
}

void Hub::Start() {
  watch_.Add(DirOf(token_file_));
  for (Node& node : nodes_) {
    watch_.Add(node.board.node_dir);
    if (!node.board.console.empty()) {
      const std::string dir = DirOf(node.board.console);
      // A console directory that does not exist is passed over without an error. Changed still
      // calls Connect for that node when its NODE.n is written.
      if (std::filesystem::is_directory(dir)) watch_.Add(dir);
    }
  }
  // Watches first, then the states: no change falls between the two.
  for (Node& node : nodes_) {
    node.state = ReadNodeState(node.board.node_file);
    node.seconds_left = SecondsLeft(node.board.node_file);
    if (node.board.console.empty()) continue;
    const int n = node.board.number;
    // The callbacks capture the node's number and look up the viewers at each call. The console is
    // stored in the node before Connect, so a callback that ends in NodesMessage finds it there.
    node.console = std::make_unique<NodeConsole>(
        io_, node.board.console,
        NodeConsole::Events{
            [this, n](std::string_view drawing) { ToViewers(n, std::string(drawing), true); },
            [this, n](int rows) {
              ToViewers(n,
                        "{\"type\":\"rows\",\"node\":" + std::to_string(n) +
                            ",\"rows\":" + std::to_string(rows) + "}",
                        false);
            },
            [this] { Broadcast(NodesMessage()); }});
    node.console->Connect();
  }
  watch_.Start();
}

Hub::Node* Hub::Find(int number) {
  for (Node& node : nodes_)
    if (node.board.number == number) return &node;
  return nullptr;
}

// One change can concern the token, a node's state and a console's path, so all are compared.
// Nodes may share a directory; the number in the file name tells them apart. The browsers get at
// most one list from here, however many nodes matched.
void Hub::Changed(const std::string& dir, const std::string& name) {
  if (dir == DirOf(token_file_) && name == NameOf(token_file_)) TokenChanged();
  bool changed = false;
  for (Node& node : nodes_) {
    if (dir == node.board.node_dir &&
        strcasecmp(name.c_str(), ("NODE." + std::to_string(node.board.number)).c_str()) == 0) {
      // The name as it is on disk: a board may write it in another case, as DOS allows.
      node.board.node_file = dir + "/" + name;
      NodeState now = ReadNodeState(node.board.node_file);
      int left = SecondsLeft(node.board.node_file);
      // A file rewritten with the same contents sends nothing.
      if (!(now == node.state) || left != node.seconds_left) changed = true;
      node.state = now;
      node.seconds_left = left;
      if (node.console) node.console->Connect();
    }
    if (node.console && dir == DirOf(node.console->path()) && name == NameOf(node.console->path()))
      node.console->Connect();
  }
  if (changed) Broadcast(NodesMessage());
}

// A new token ends every session of the old one; requests carry theirs and are checked.
void Hub::TokenChanged() {
  std::string now = ReadToken(token_file_);
  // An empty result leaves the old token in force, and the same token written again does not throw
  // anyone out.
  if (now.empty() || TokensEqual(now, token_)) return;
  token_ = now;
  std::set<std::shared_ptr<WsSession>> old;
  // Once swapped out, the old sessions get no more broadcasts. Their later call to Leave finds
  // nothing to erase, which is fine.
  old.swap(sessions_);
  for (const auto& s : old) s->CloseWith(1008, "the token has changed");
}

std::string Hub::NodesMessage() const {
  std::string m = "{\"type\":\"nodes\",\"nodes\":[";
  bool first = true;
  for (const Node& node : nodes_) {
    if (!first) m += ',';
    first = false;
    // The page as the door's console tells it: NODE.n only says the caller is in the pager.
    const bool paging = node.console && node.console->paging();
    m += "{\"node\":" + std::to_string(node.board.number) +
         ",\"status\":" + JsonString(StatusInWords(node.state)) +
         ",\"paging\":" + (paging ? "true" : "false") +
         ",\"reason\":" + JsonString(paging ? node.console->reason() : "") +
         ",\"caller\":" + JsonString(node.state.caller) +
         ",\"seconds_left\":" + std::to_string(node.seconds_left) + ",\"console\":\"" +
         ConsoleWord(node.console.get()) + "\"}";
  }
  return m + "]}";
}

void Hub::Join(const std::shared_ptr<WsSession>& session) {
  sessions_.insert(session);
  session->SendText(NodesMessage());
}

// The session passes its bare this, so the set is searched by address and not by key. The caller
// must hold its own reference, since the erased one may be the last but that.
void Hub::Leave(WsSession* session) {
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    if (it->get() == session) {
      sessions_.erase(it);
      return;
    }
  }
}

void Hub::Broadcast(const std::string& text) {
  for (const auto& s : sessions_) s->SendText(text);
}

void Hub::ToViewers(int node, const std::string& bytes, bool binary) {
  for (const auto& s : sessions_) {
    if (s->viewing() != node) continue;
    if (binary)
      s->SendBinary(bytes);
    else
      s->SendText(bytes);
  }
}

void Hub::OnMessage(WsSession& session, std::string_view message) {
  // Only the first space splits: "keys a b" gives the verb "keys" and the argument "a b". Without
  // a space the whole message is the verb and the argument is empty.
  const std::size_t space = message.find(' ');
  const std::string_view verb = message.substr(0, space);
  const std::string_view arg =
      space == std::string_view::npos ? std::string_view() : message.substr(space + 1);
  if (verb == "open") return Open(session, arg);
  if (verb == "close") return session.set_viewing(0);
  if (verb == "keys") {
    if (std::string why = CheckKeys(arg); !why.empty()) return session.SendError(why);
    return Keys(session, std::string(arg));
  }
  if (verb == "key") {
    std::optional<std::string> bytes = NamedKey(arg);
    if (!bytes) return session.SendError("unknown key: " + std::string(arg.substr(0, 32)));
    return Keys(session, *bytes);
  }
  session.SendError("unknown message: " + std::string(verb.substr(0, 32)));
}

void Hub::Open(WsSession& session, std::string_view arg) {
  int number = 0;
  for (char c : arg) {
    // The limit is tested before the next digit is added, so the number cannot overflow: 1000 may
    // still grow to 10009, and a sixth digit is refused.
    if (c < '0' || c > '9' || number > 1000) return session.SendError("no such node");
    number = number * 10 + (c - '0');
  }
  Node* node = Find(number);
  if (!node) return session.SendError("no such node");
  // Set before the redraw, so that this session is among the viewers when the screen message goes
  // out. A refused number leaves the earlier view as it was.
  session.set_viewing(number);
  const std::string screen = "{\"type\":\"screen\",\"node\":" + std::to_string(number) + "}";
  if (!node->console || !node->console->live()) {
    session.SendText(screen);
    return;
  }
  // Everyone watching starts over with the whole screen the fresh connection brings.
  node->console->Redraw([this, number, screen] { ToViewers(number, screen, false); });
}

void Hub::Keys(WsSession& session, std::string keys) {
  // The keys go to the node this session has open; the message itself names none. After "close"
  // viewing is 0.
  Node* node = Find(session.viewing());
  if (!node || !node->console) return session.SendError("no node is open");
  if (std::string why = node->console->SendKeys(keys); !why.empty()) session.SendError(why);
}

}  // namespace doorkit::web
