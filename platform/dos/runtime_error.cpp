// DOS error texts and the run-time error's line.
#include <string>

#include "platform/dos/dos_file.h"

namespace dos {

// Gives back string literals, so the pointer stays valid for the whole run and is never null; a
// code without a case gets the default text.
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

// With 42 and C:\NODE.1 the line is "Runtime error 42: Unknown error (C:\NODE.1)"; an empty path
// drops the parentheses. No newline is added.
std::string RunTimeErrorLine(int code, std::string_view dos_path) {
  std::string line = "Runtime error " + std::to_string(code) + ": " + ErrorMeaning(code);
  if (!dos_path.empty()) line += " (" + std::string(dos_path) + ")";
  return line;
}

}  // namespace dos
