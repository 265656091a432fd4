// The caller's lines: DOORKIT_COM1..DOORKIT_COM8 and DOORKIT_FOSSIL read from the
// environment and bound to the machine's serial hardware.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/line_flags.h"
#include "platform/pc/machine.h"

namespace host {

class LineSetup {
 public:
  virtual ~LineSetup() = default;
  // Descriptors the idle wait should watch for input.
  virtual std::vector<int> PollDescriptors() const = 0;
  // The attached lines, for the idle wait.
  virtual std::vector<pc::HostLine*> HostLines() const = 0;
  // Whether the local terminal (/dev/tty) is one of the caller's lines.
  virtual bool UsesTerminal(const std::string& tty_path) const = 0;
  // Attaches an inherited descriptor (a drop file's handle) to COM `com`, with the telnet
  // protocol or raw as `flags` say; the character set is DOORKIT_DROPFILE_CHARSET's.
  // Answers what is wrong with the handle, or an empty text.
  virtual std::string AttachHandle(int com, int handle, pc::LineFlags flags);
};

// Parses the settings and attaches the lines. A malformed value, or a line that cannot be
// opened (a tcp: server that does not answer, a device that does not open), ends the
// program with exit code 1 and a report naming the variable and what is wrong.
std::unique_ptr<LineSetup> SetUpLines(pc::Machine& machine,
                                      const std::map<std::string, std::string>& env);

}  // namespace host
