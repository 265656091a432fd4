// `doorkit web`: the board's web server on one event loop: the listener, the hub of
// nodes and browsers, the watches. It runs until SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/doorkit/nodes.h"
#include "tools/doorkit/web/web_access.h"

namespace doorkit::web {

struct ServerOptions {
  ListenAddress listen;
  std::string token_file;
  std::string token;
  std::vector<BoardNode> nodes;
};

// Binds, calls `ready` with the port it listens on (the one asked for, or the one the
// system chose for port 0), then serves. Throws BoardError when it cannot listen.
void Serve(const ServerOptions& options, const std::function<void(std::uint16_t)>& ready);

}  // namespace doorkit::web
