// The form of one DOORKIT_COMn value: none, stdio, fd:N, tcp:HOST:PORT or a terminal
// device path, with the ,telnet / ,utf8 / ,auto / ,raw flags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/line_flags.h"

namespace host {

struct LineSpec {
  enum class Form { kNone, kStdio, kFd, kTcp, kDevice };
  Form form = Form::kNone;
  int fd = -1;
  std::string host;
  std::string port;
  std::string path;
  pc::LineFlags flags;  // ,telnet ,utf8 ,auto
};

// Parses a value; on a malformed one returns nothing and says what is wrong in `error`.
// An fd:N must name an open descriptor, and a path outside /dev/ must name a terminal.
std::optional<LineSpec> ParseLineSpec(std::string_view value, std::string& error);

// A handle a board passes for the caller's connection is a socket, a terminal or a pipe;
// anything else is refused by what it is (`error` says so).
bool IsLineDescriptor(int fd, std::string& error);

}  // namespace host
