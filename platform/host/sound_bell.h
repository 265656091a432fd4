// DOORKIT_SOUND=bell: the terminal bell rings once when a tone starts.
#pragma once

#include <functional>

#include "platform/pc/speaker.h"

namespace host {

class SoundBell : public pc::SoundSink {
 public:
  explicit SoundBell(std::function<void()> ring) : ring_(std::move(ring)) {}
  void ToneOn(unsigned) override {
    if (!on_ && ring_) ring_();
    on_ = true;
  }
  void ToneOff() override { on_ = false; }

 private:
  std::function<void()> ring_;
  bool on_ = false;
};

}  // namespace host
