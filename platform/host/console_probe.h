// Whether a console socket answers: a door is running behind it, as opposed to a socket
// an ended run left behind, or no socket at all. Used before a door takes the path and
// by the sysop's tools that list the nodes.
#pragma once

#include <string>

namespace host {

enum class ConsoleProbe {
  kAnswers,    // a door accepts connections there
  kStale,      // a socket nobody listens on (its door has ended)
  kMissing,    // nothing at the path
  kNotSocket,  // something that is no socket
  kDenied,     // the socket or its directory may not be used by this user
  kError,      // any other failure
};

ConsoleProbe ProbeConsoleSocket(const std::string& path);
inline bool ConsoleSocketAnswers(const std::string& path) {
  return ProbeConsoleSocket(path) == ConsoleProbe::kAnswers;
}

}  // namespace host
