// A sound file (wav: or log:) that can no longer be written: one line tells the sysop, the
// sink records nothing more, and the door goes on as with no sound at all.
#pragma once

#include <functional>
#include <string>

namespace host {

// Takes the one line that reports the failure.
using SoundFileReport = std::function<void(const std::string& line)>;

class SoundFileFailure {
 public:
  explicit SoundFileFailure(std::string setting) : setting_(std::move(setting)) {}
  void SetReport(SoundFileReport report) { report_ = std::move(report); }
  bool failed() const { return failed_; }
  // The first failure is reported (with the host's error number); later ones are not.
  void Report(int host_errno);

 private:
  std::string setting_;  // "wav:PATH" or "log:PATH", as the sysop wrote it
  SoundFileReport report_;
  bool failed_ = false;
};

}  // namespace host
