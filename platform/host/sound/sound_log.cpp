/*
 * Writes speaker changes to a file as text lines, stamped by the clock given to Open. Both tone
 * calls go through Line, which writes straight to the descriptor and does nothing once a failure
 * has been noted.
 */
#include "platform/host/sound/sound_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

std::unique_ptr<SoundLog> SoundLog::Open(const std::string& path, std::function<double()> now_ms,
                                         std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + " cannot be created: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SoundLog>(new SoundLog(fd, path, std::move(now_ms)));
}

SoundLog::~SoundLog() {
  close(fd_);
}

void SoundLog::ToneOn(unsigned hz) {
  Line("on", hz);
}
void SoundLog::ToneOff() {
  Line("off", 0);
}

// One write per line: nothing waits in a buffer when the program ends.
void SoundLog::Line(const char* what, unsigned hz) {
  if (failure_.failed()) return;
  char buf[64];
  // A frequency of 0 selects the form without a number, the one ToneOff uses.
  int n = hz ? std::snprintf(buf, sizeof buf, "%.3f %s %u\n", now_ms_(), what, hz)
             : std::snprintf(buf, sizeof buf, "%.3f %s\n", now_ms_(), what);
  if (n <= 0) return;
  ssize_t done = 0;
  while (done < n) {
    ssize_t w = write(fd_, buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk.
    if (w <= 0) return failure_.Report(w < 0 ? errno : ENOSPC);
    done += w;
  }
}

}  // namespace host
