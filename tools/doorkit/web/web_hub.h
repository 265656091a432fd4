// What `doorkit web` knows and whom it tells: the board's nodes (NODE.n as the door
// writes it, the console of each), the token, and the browsers connected over WebSocket.
// Messages to a browser are JSON texts; a node's drawing goes to those watching it as
// binary messages, as the console sends it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/doorkit/nodes.h"
#include "tools/doorkit/web/web_console.h"
#include "tools/doorkit/web/web_dir_watch.h"

namespace doorkit::web {

class WsSession;

// A JSON string, quotes included.
std::string JsonString(std::string_view utf8);

class Hub {
 public:
  // Browsers and requests at once; past this, a connection is answered 503 and closed.
  static constexpr int kMaxConnections = 64;

  // `connections` outlives the event loop: what the loop still holds at its end counts
  // down there.
  Hub(boost::asio::io_context& io, std::vector<BoardNode> nodes, std::string token_file,
      std::string token, int& connections);
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // The watches set and the consoles that answer connected. Throws BoardError.
  void Start();

  const std::string& token() const { return token_; }
  int& connections() { return connections_; }

  void Join(const std::shared_ptr<WsSession>& session);
  void Leave(WsSession* session);
  void OnMessage(WsSession& session, std::string_view message);

  // {"type":"nodes","nodes":[{"node":1,"status":"in the pager","paging":true,...}]}
  std::string NodesMessage() const;

 private:
  struct Node {
    BoardNode board;
    NodeState state;
    int seconds_left = -1;
    std::unique_ptr<NodeConsole> console;
  };

  void Changed(const std::string& dir, const std::string& name);
  void TokenChanged();
  void Broadcast(const std::string& text);
  void ToViewers(int node, const std::string& text, bool binary);
  Node* Find(int number);
  void Open(WsSession& session, std::string_view arg);
  void Keys(WsSession& session, std::string keys);

  boost::asio::io_context& io_;
  std::vector<Node> nodes_;
  std::string token_file_, token_;
  DirWatch watch_;
  std::set<std::shared_ptr<WsSession>> sessions_;
  int& connections_;
};

}  // namespace doorkit::web
