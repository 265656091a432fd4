// The one way a program run ends early: a call that does not return. It unwinds to main
// as a single exception type, so every host resource is released by its owner on the way
// and the process exits with exactly the door's code.
#pragma once

#include <cstdint>

namespace dos {

struct ProgramExit {
  int code;
};

[[noreturn]] inline void ExitProgram(int code) {
  throw ProgramExit{code};
}

}  // namespace dos
