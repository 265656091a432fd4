// Whether a console socket answers: a door is running behind it, as opposed to a socket
// an ended run left behind, or no socket at all. Used before a door takes the path and
// by the sysop's tools that list the nodes.
#pragma once

#include <sys/types.h>

#include <string>

namespace host {

enum class ConsoleProbe {
  kAnswers,    // a door of this user (or any door, for root) accepts connections there
  kForeign,    // another user listens there, or owns the socket
  kStale,      // a socket nobody listens on (its door has ended)
  kMissing,    // nothing at the path
  kNotSocket,  // something that is no socket
  kDenied,     // the socket or its directory may not be used by this user
  kError,      // any other failure
};

// `served_by`, when given, is set to the user of an answering socket's door.
ConsoleProbe ProbeConsoleSocket(const std::string& path, uid_t* served_by = nullptr);
inline bool ConsoleSocketAnswers(const std::string& path) {
  return ProbeConsoleSocket(path) == ConsoleProbe::kAnswers;
}

}  // namespace host
