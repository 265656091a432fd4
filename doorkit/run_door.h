// The door author's entry: a door program's main in one call.
#pragma once

#include <functional>
#include <string_view>

#include "kit/core/door_run.h"

namespace kit {

/// What a door says of itself on its command line.
struct DoorAbout {
  std::string_view name;     ///< the program's name, used where argv[0] gives none
  std::string_view version;  ///< printed by --version, after the name
  std::string_view summary;  ///< one line, printed by --help under the usage line
  /// The whole --help text after "Usage: NAME ": the synopsis line, then the rest; empty
  /// for the standard one built from `summary`.
  std::string_view usage = {};
};

/// The body of a door: everything after the host is up, from kit::DoorStartup on.
using DoorBody = std::function<void(DoorRun&)>;

/// Runs a door program and gives its exit code, for main to return.
///
/// Takes the options as Linux programs take them (--help and --version from `about`,
/// `--dropfile PATH`; an unknown option is one line on standard error and exit code 2),
/// sets up the host from the DOORKIT_* settings, and calls `body` with the door run. The
/// exit code is 0 when the body returns, otherwise the code of the kit's ending (lost
/// carrier, time up, the sysop's hang-up, a refusal at start-up, a run-time error). The
/// cleanups registered with kit::OnDoorEnd run once on each of these ends.
int RunDoor(int argc, char** argv, const DoorAbout& about, const DoorBody& body);

}  // namespace kit
