// The one line that reports a sound file the host no longer takes writes for.
#include "platform/host/sound/sound_file_failure.h"

#include <cstdio>
#include <cstring>

#include "platform/host/process/stderr_line.h"

namespace host {

void SoundFileFailure::Report(int host_errno) {
  if (failed_) return;
  failed_ = true;
  const std::string line = "DOORKIT_SOUND: " + setting_ + " cannot be written (" +
                           std::strerror(host_errno) + "): the sound is not recorded from here on";
  if (report_) {
    report_(line);
  } else {
    WriteStderrLine(line);
  }
}

}  // namespace host
