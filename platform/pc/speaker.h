// The PC speaker: a tone at a frequency, on or off. Where the sound goes is the host's
// SoundSink (an audio device, the terminal bell, a WAV or a log file, or nowhere).
#pragma once

#include <cstdint>

namespace pc {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void ToneOn(unsigned hz) = 0;
  virtual void ToneOff() = 0;
};

class Speaker {
 public:
  void AttachSink(SoundSink* sink) { sink_ = sink; }
  void Sound(std::uint16_t hz);
  void NoSound();
  bool on() const { return on_; }
  unsigned hz() const { return hz_; }

 private:
  SoundSink* sink_ = nullptr;
  bool on_ = false;
  unsigned hz_ = 0;
};

}  // namespace pc
