// The one way a program run ends early: a call that does not return. It unwinds to main
// as a single exception type, so every host resource is released by its owner on the way
// and the process exits with exactly the door's code.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

struct ProgramExit {
  int code;
  // Why the program ended, as one line for standard error (DOS handle 2), in the PC's
  // character set; empty when there is nothing to say.
  std::string report;
};

[[noreturn]] inline void ExitProgram(int code, std::string report = {}) {
  throw ProgramExit{code, std::move(report)};
}

}  // namespace dos
