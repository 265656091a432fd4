// Everything a door program needs from the host, set up from the environment: the DOS
// services (command line, environment, drive map), the clock, the machine with the
// sysop's screen, keyboard and speaker and the caller's lines bound to it.
#pragma once

#include <functional>
#include <memory>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace host {

class HostSession {
 public:
  // Reads every DOORKIT_* setting. A malformed one writes one line on standard error naming
  // the variable and what is wrong, and the program ends with exit code 1.
  HostSession(int argc, char** argv);
  ~HostSession();

  dos::Dos& dos();
  pc::Machine& machine();

  // Runs the program body and returns its exit code. On every way out (normal end,
  // ProgramExit, a signal) the terminal is restored and the screen dump written.
  int Run(const std::function<void()>& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
