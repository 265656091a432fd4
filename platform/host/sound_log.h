// DOORKIT_SOUND=log:FILE: one line per change of the speaker, `MILLISECONDS on HZ` or
// `MILLISECONDS off`, the time in milliseconds (three decimals) since the process
// started, each line written out at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/pc/speaker.h"

namespace host {

class SoundLog : public pc::SoundSink {
 public:
  static std::unique_ptr<SoundLog> Open(const std::string& path, std::function<double()> now_ms,
                                        std::string& error);
  ~SoundLog() override;
  void ToneOn(unsigned hz) override;
  void ToneOff() override;

 private:
  SoundLog(int fd, std::function<double()> now_ms) : fd_(fd), now_ms_(std::move(now_ms)) {}
  void Line(const char* what, unsigned hz);

  int fd_;
  std::function<double()> now_ms_;
};

}  // namespace host
