#include "kit/core/runtime_error.h"

#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

// Set while the hook runs, so a run-time error inside it does not run it again.
bool in_runtime_hook = false;

struct HookGuard {
  HookGuard() { in_runtime_hook = true; }
  ~HookGuard() { in_runtime_hook = false; }
};

}  // namespace

void RunTimeError(DoorRun& run, int code, std::string_view dos_path) {
  if (run.hooks.before_runtime_error && !in_runtime_hook) {
    HookGuard guard;
    run.hooks.before_runtime_error(run);
  }
  const std::string line = dos::RunTimeErrorLine(code, dos_path);
  if (run.host.console_line) run.host.console_line(line);
  dos::ExitProgram(code, line);
}

}  // namespace kit
