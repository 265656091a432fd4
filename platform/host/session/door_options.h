// The options of a door program, taken as Linux programs take them. They stand before or
// among its DOS-style parameters (NODE [QUICK]): --help and --version print on standard
// output and end the program with exit code 0; --dropfile PATH (or --dropfile=PATH) names
// the call's drop file, for the door to use as the DOORKIT_DROPFILE setting; any other word that
// starts with "--", or with "-" and a letter, is an unknown option: one line on standard error,
// exit code 2. A word after
// "--" is a parameter whatever it looks like, and "-1" is a (bad) node number, which the
// door's own start-up refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

struct ProgramText {
  std::string_view usage;    // printed after "Usage: NAME "
  std::string_view help;     // the rest of --help
  std::string_view version;  // printed after "NAME "
};

struct DoorOptions {
  std::optional<int> exit_code;  // set when the program is to end now
  std::string drop_file;         // the path --dropfile gave, empty without one
};

// Takes the options out of argv, leaving the program's name and its parameters, and
// updates argc.
DoorOptions TakeDoorOptions(int& argc, char** argv, const ProgramText& text);

}  // namespace host
