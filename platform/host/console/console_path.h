// Where a node's console socket is: the DOORKIT_CONSOLE pattern with `%n` standing for
// the node number (and `%%` for a percent sign). The door and the sysop's tool resolve
// it the same way.
#pragma once

#include <optional>
#include <string>

namespace host {

// The pattern with the node filled in; none when it holds another `%` form, or `%n`
// without a node (node 0). `error` then says what is wrong.
std::optional<std::string> ExpandConsolePath(const std::string& pattern, int node,
                                             std::string& error);

// A Unix socket path holds at most this many bytes.
std::size_t MaxSocketPath();

}  // namespace host
