/*
 * Opens a run's console at the path its pattern gives and holds the server until the run ends.
 * Open must succeed before AddWaits is called; Finish and RemoveSocket do nothing without a
 * server.
 */
#include "platform/host/console/node_console.h"

#include "platform/host/console/console_path.h"
#include "platform/host/console/console_probe.h"

namespace host {

std::string NodeConsole::Open(const std::string& pattern, int node, bool& fatal) {
  fatal = false;
  if (server_) return {};
  std::string error;
  std::optional<std::string> path = ExpandConsolePath(pattern, node, error);
  if (!path) {
    fatal = true;
    return "DOORKIT_CONSOLE: " + error;
  }
  // Probed before the server is opened, so that a path another door answers on is left to it.
  if (ConsoleSocketAnswers(*path))
    return "DOORKIT_CONSOLE: " + *path +
           " is in use by another running door; this run has no console";
  server_ = ConsoleServer::Open(*path, video_, now_ms_, error);
  if (!server_) return "DOORKIT_CONSOLE: " + error + "; this run has no console";
  return {};
}

void NodeConsole::AddWaits(PollWaiter& waiter) {
  // The callbacks keep this bare pointer, so the server must outlive the waiter's use of them.
  ConsoleServer* console = server_.get();
  waiter.AddInput({console->poll_fd(), [console] { console->Service(); },
                   [console] { return console->TimeoutLeftMs(); }});
}

void NodeConsole::Finish() {
  if (server_) server_->Finish();
}

void NodeConsole::RemoveSocket() {
  if (server_) server_->RemoveSocket();
}

}  // namespace host
