// The options of a door program, taken as Linux programs take them. They stand before or
// among its DOS-style parameters (NODE [QUICK]): --help and --version print on standard
// output and end the program with exit code 0; --dropfile PATH (or --dropfile=PATH) sets
// DOORKIT_DROPFILE for the run; any other word that starts with "--", or with "-" and a
// letter, is an unknown option: one line on standard error, exit code 2. A word after
// "--" is a parameter whatever it looks like, and "-1" is a (bad) node number, which the
// door's own start-up refuses.
#pragma once

#include <optional>
#include <string_view>

namespace host {

struct ProgramText {
  std::string_view usage;    // printed after "Usage: NAME "
  std::string_view help;     // the rest of --help
  std::string_view version;  // printed after "NAME "
};

// Takes the options out of argv, leaving the program's name and its parameters, and
// updates argc. Returns the exit code when the program is to end now.
std::optional<int> TakeDoorOptions(int& argc, char** argv, const ProgramText& text);

}  // namespace host
