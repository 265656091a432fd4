// `doorkit attach`: the sysop's terminal on a node's console socket. The terminal goes
// into raw mode on the alternate screen, shows the node's live screen and passes its keys;
// it is given back as it was on every way out (the detach key, the door ending, the socket
// closing, a signal). A terminal smaller than 80 columns by the screen's rows shows the
// part around the cursor (the status bar kept on top where it fits) and scrolls with it;
// a resize draws it all again. The window title says when the node pages.
#pragma once

#include <string>

namespace host {

// Ctrl-]: a key no door uses.
constexpr char kDetachKey = '\x1d';
constexpr const char* kDetachKeyName = "Ctrl-]";

struct AttachOutcome {
  int exit_code = 0;    // 0 detached or the door ended; 1 the console could not be reached
  std::string message;  // one line for the sysop, after the terminal is back
};

// `what` names the console for the sysop ("node 3").
AttachOutcome AttachConsole(const std::string& path, const std::string& what);

}  // namespace host
