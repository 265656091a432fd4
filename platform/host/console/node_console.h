// DOORKIT_CONSOLE for one run: the node's console opened at its path, unless another
// running door answers there, with what the idle wait watches of it and its end on every
// way out. The session decides when the node is known; this holds what it opened.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/console/console_server.h"
#include "platform/host/machine/idle_wait_poll.h"
#include "platform/pc/text_video.h"

namespace host {

class NodeConsole {
 public:
  NodeConsole(const pc::TextVideo& video, std::function<double()> now_ms)
      : video_(video), now_ms_(std::move(now_ms)) {}

  // Opens the console at `pattern` with `%n` as `node` (once: an open console stays). A
  // socket another running door answers on is that door's, and a path the door cannot
  // have is someone else's: the run goes on without a console, and the line for standard
  // error says so. Only a malformed pattern is the setting's fault: `fatal` is then set.
  // Empty when the console is open.
  std::string Open(const std::string& pattern, int node, bool& fatal);

  ConsoleServer* server() const { return server_.get(); }
  // The console's sockets for the idle wait.
  void AddWaits(PollWaiter& waiter);
  // The last drawing, every viewer let go, the socket removed.
  void Finish();
  // For a fatal signal: the socket removed, with no allocation.
  void RemoveSocket();

 private:
  const pc::TextVideo& video_;
  std::function<double()> now_ms_;
  std::unique_ptr<ConsoleServer> server_;
};

}  // namespace host
