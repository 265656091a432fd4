// Everything a door program needs from the host, set up from the environment: the DOS
// services (command line, environment, drive map), the clock, the machine with the
// sysop's screen, keyboard and speaker and the caller's lines bound to it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/host/line/line_setup.h"
#include "platform/offer/host_offer.h"
#include "platform/pc/machine.h"

namespace host {

// How the caller's lines are attached: SetUpLines for a door; a program with no caller
// (a test of the sysop's side) can attach none.
using LineSetUp = std::function<std::unique_ptr<LineSetup>(
    pc::Machine&, const std::map<std::string, std::string>&)>;

class HostSession {
 public:
  // Reads every DOORKIT_* setting. A malformed one writes one line on standard error naming
  // the variable and what is wrong, and the program ends with exit code 1. Every line the
  // session writes on standard error starts with the program's name (argv[0] without its
  // directory) and a colon.
  HostSession(int argc, char** argv, LineSetUp set_up_lines = SetUpLines);
  ~HostSession();

  dos::Dos& dos();
  pc::Machine& machine();
  // What the host offers the door beyond the PC and DOS, filled by the time the
  // constructor returns; the door run takes a copy.
  const HostOffer& offer() const;

  // Runs the program body and returns its exit code: 0 when the body returns, the code of
  // a dos::ProgramExit otherwise, whose report then goes to standard error as one line. On
  // every way out (normal end, ProgramExit, a signal, std::terminate) the terminal is
  // restored and the screen dump written.
  int Run(const std::function<void()>& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
