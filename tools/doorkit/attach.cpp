/*
 * Resolves a node or path to a console, attaches this terminal to it, and hands back the exit code
 * after printing the closing message.
 */
#include "tools/doorkit/attach.h"

#include <cstdlib>
#include <iostream>

#include "tools/doorkit/attach/console_attach.h"
#include "tools/doorkit/console_target.h"

namespace doorkit {

int Attach(const std::string& node_or_path, const std::string& board_dir) {
  ConsoleTarget target = ResolveConsoleTarget(
      node_or_path, board_dir, [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // An unset variable must become nullopt, since a std::string cannot be built from null.
        return v ? std::optional<std::string>(v) : std::nullopt;
      });
  host::AttachOutcome outcome = host::AttachConsole(target.path, target.what);
  std::cerr << "doorkit attach: " << outcome.message << "\n";
  return outcome.exit_code;
}

}  // namespace doorkit
