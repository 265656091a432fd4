// DOORKIT_SOUND=log:FILE: one line per change of the speaker, `MILLISECONDS on HZ` or
// `MILLISECONDS off`, the time in milliseconds (three decimals) since the process
// started, each line written out at once. A line that cannot be written (a full disk) is
// reported once and the log stops there: the door goes on without it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/sound/sound_file_failure.h"
#include "platform/pc/speaker.h"

namespace host {

class SoundLog : public pc::SoundSink {
 public:
  static std::unique_ptr<SoundLog> Open(const std::string& path, std::function<double()> now_ms,
                                        std::string& error);
  ~SoundLog() override;
  void ToneOn(unsigned hz) override;
  void ToneOff() override;
  // Where the one report of a failed write goes; standard error unless set.
  void SetFailureReport(SoundFileReport report) { failure_.SetReport(std::move(report)); }

 private:
  SoundLog(int fd, const std::string& path, std::function<double()> now_ms)
      : fd_(fd), now_ms_(std::move(now_ms)), failure_("log:" + path) {}
  void Line(const char* what, unsigned hz);

  int fd_;
  std::function<double()> now_ms_;
  SoundFileFailure failure_;
};

}  // namespace host
