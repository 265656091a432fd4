// The page on the console stream: the moment a page starts, with its reason, and stops.

// The door tells every viewer when a page starts (the moment its page command starts) and
// when the paging stops, as APC strings no drawing holds and terminals ignore (ST is ESC
// and a backslash):
//   ESC _ doorkit-console page=start reason=TEXT ST    TEXT: the reason as typed, UTF-8
//   ESC _ doorkit-console page=end ST
// The reason has no control characters (00h-1Fh, 7Fh), so nothing in it ends the string
// early. A viewer that attaches while a page runs gets its start first, before the rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The longest reason (38 characters of code page 437) as UTF-8, with the prefix.
constexpr std::size_t kMaxPageEventBytes = 160;

// `reason` in code page 437, as the caller typed it.
std::string ConsolePageStart(std::string_view reason);
std::string ConsolePageEnd();

struct ConsolePageEvent {
  bool paging = false;
  std::string reason;  // UTF-8; empty at the end of a page
};

// The text between ESC _ and ESC \; none when it is no page event.
std::optional<ConsolePageEvent> ParseConsolePageEvent(std::string_view apc);

}  // namespace host
