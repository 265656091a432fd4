// DOS error texts and the run-time error exit.
#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"

namespace dos {
namespace {

// Set while the kit's hook runs, so a run-time error inside it does not run it again.
bool in_runtime_hook = false;

struct HookGuard {
  HookGuard() { in_runtime_hook = true; }
  ~HookGuard() { in_runtime_hook = false; }
};

}  // namespace

const char* ErrorMeaning(int code) {
  switch (code) {
    case kOk:
      return "No error";
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kReadPastEnd:
      return "Read past end of file";
    case kDiskWriteError:
      return "Disk write error";
    case kFileNotOpen:
      return "File not open";
    default:
      return "Unknown error";
  }
}

void RunTimeError(const Dos& dos, int code, std::string_view dos_path) {
  if (dos.before_runtime_error && !in_runtime_hook) {
    HookGuard guard;
    dos.before_runtime_error();
  }
  std::string line = "Runtime error " + std::to_string(code) + ": " + ErrorMeaning(code);
  if (!dos_path.empty()) line += " (" + std::string(dos_path) + ")";
  if (dos.console_line) dos.console_line(line);
  ExitProgram(code, line);
}

}  // namespace dos
