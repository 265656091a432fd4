// DOORKIT_PAGE_COMMAND: the sysop's own program, started each time the door pages the
// sysop, with the node, the caller's name and the reason as data (never through a shell).
// The door does not wait for it; a watcher that outlives the door ends it, with everything
// it started in its group, when it runs too long.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Reads DOORKIT_PAGE_COMMAND into `path` (left empty when unset or empty). Only the form is
// checked here: an absolute path, since no shell and no PATH search stand behind it and the
// board may start the door in any directory. A command that is missing or cannot run is
// told at each page instead, and the page goes on. Returns the stderr line when malformed.
std::optional<std::string> ParsePageCommand(const std::map<std::string, std::string>& env,
                                            std::string& path);

// A text of the door (code page 437) as the command receives it: UTF-8, with the control
// characters (00h-1Fh and 7Fh) left out.
std::string PageArgument(std::string_view cp437);

// The node's link for the command (DOORKIT_WEB_LINK) from DOORKIT_WEB_URL, the address at
// which the sysop reaches `doorkit web`: "https://bbs.example.org/?node=3". Only the
// scheme, host and path of the setting are kept (a token in its query never goes out);
// empty when the setting is no http:// or https:// address.
std::string PageWebLink(std::string_view web_url, int node);

struct PageCommandLimits {
  std::chrono::milliseconds run_limit{30000};  // SIGTERM to its process group after this
  std::chrono::milliseconds grace{2000};       // then SIGKILL
};

// Starts the command: argv[1] the node number, argv[2] the caller's name, argv[3] the
// reason (each through PageArgument), the same as DOORKIT_NODE, DOORKIT_CALLER and
// DOORKIT_REASON in its environment (and DOORKIT_WEB_LINK, with DOORKIT_WEB_URL set);
// standard input /dev/null, standard output and error a pipe the watcher reads and passes
// on to the door's standard error as lines (dropped when standard error is the caller's
// connection, as standard input or output is), no descriptor of the door. The command runs
// in a process group of its own: once it has ended and its output is closed, or at the run
// limit, the whole group is ended. Returns as soon as the program runs (or could not be
// started): an empty string, or what went wrong.
std::string StartPageCommand(const std::string& path, std::uint8_t node, std::string_view caller,
                             std::string_view reason, PageCommandLimits limits = {});

}  // namespace host
