// DOORKIT_SOUND=wav:FILE: the speaker recorded as a mono 16-bit PCM WAV file in host
// time, from when the file was opened: a square wave at the tone's frequency while on,
// silence while off. The header's sizes are brought up to date at every change and at
// close, so the file is a valid WAV even when the program is killed. A write that fails (a
// full disk) is reported once and the recording stops there: the door goes on without it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/sound/sound_file_failure.h"
#include "platform/pc/speaker.h"

namespace host {

class SoundWav : public pc::SoundSink {
 public:
  static constexpr unsigned kSampleRate = 8000;
  static constexpr std::int16_t kAmplitude = 8000;
  static constexpr std::size_t kHeaderBytes = 44;

  static std::unique_ptr<SoundWav> Open(const std::string& path, std::function<double()> now_ms,
                                        std::string& error);
  ~SoundWav() override;
  void ToneOn(unsigned hz) override;
  void ToneOff() override;
  // Samples up to now, then the final header.
  void Close();
  // Where the one report of a failed write goes; standard error unless set.
  void SetFailureReport(SoundFileReport report) { failure_.SetReport(std::move(report)); }

 private:
  SoundWav(int fd, const std::string& path, std::function<double()> now_ms);
  void FillTo(double now_ms);
  void WriteHeader();

  int fd_;
  std::function<double()> now_ms_;
  double start_ms_;
  std::uint64_t samples_ = 0;     // written so far
  std::uint64_t tone_start_ = 0;  // sample where the current tone began
  unsigned hz_ = 0;               // 0 while off
  SoundFileFailure failure_;
};

}  // namespace host
