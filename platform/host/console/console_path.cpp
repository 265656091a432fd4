/*
 * Turns a socket path pattern into a path in one pass from left to right, then checks the length
 * of the result, not of the pattern.
 */
#include "platform/host/console/console_path.h"

#include <sys/un.h>

namespace host {

std::optional<std::string> ExpandConsolePath(const std::string& pattern, int node,
                                             std::string& error) {
  std::string path;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      path += pattern[i];
      continue;
    }
    // Takes the character after the percent sign and steps past it; a percent sign at the very end
    // yields a zero character, which ends in the last error below.
    char form = i + 1 < pattern.size() ? pattern[++i] : '\0';
    if (form == '%') {
      path += '%';
    } else if (form == 'n' && node > 0) {
      path += std::to_string(node);
    } else if (form == 'n') {
      error = "\"" + pattern + "\" has %n but the node number is not known";
      return std::nullopt;
    } else {
      error = "\"" + pattern + "\" holds a % that is neither %n nor %%";
      return std::nullopt;
    }
  }
  if (path.empty()) {
    error = "the path is empty";
    return std::nullopt;
  }
  if (path.size() > MaxSocketPath()) {
    error = "\"" + path + "\" is longer than a socket path may be (" +
            std::to_string(MaxSocketPath()) + " bytes)";
    return std::nullopt;
  }
  return path;
}

std::size_t MaxSocketPath() {
  // One byte is kept for the terminating zero: 108 on Linux leaves 107.
  return sizeof(sockaddr_un::sun_path) - 1;
}

}  // namespace host
