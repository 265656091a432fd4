// The name a program was started by, without its directory: how its lines on standard
// error begin ("pager: ...", or the name it was installed under).
#pragma once

#include <string>

namespace host {

inline std::string ProgramName(const char* argv0) {
  std::string name = argv0 && *argv0 ? argv0 : "door";
  return name.substr(name.find_last_of('/') + 1);
}

}  // namespace host
