// DOORKIT_SOUND=bell: the terminal bell rings when a tone starts, at most once in
// kMinRingGapMs: a door that starts tones fast (the incoming-call alert, the pager's
// frames) rings a few times a second, not once a tone.
#pragma once

#include <chrono>
#include <functional>

#include "platform/pc/speaker.h"

namespace host {

class SoundBell : public pc::SoundSink {
 public:
  static constexpr double kMinRingGapMs = 250;

  // `now_ms`: a monotonic clock in milliseconds; the host's steady clock unless given.
  explicit SoundBell(std::function<void()> ring, std::function<double()> now_ms = SteadyMs)
      : ring_(std::move(ring)), now_ms_(std::move(now_ms)) {}
  void ToneOn(unsigned) override {
    if (!on_ && ring_) Ring();
    on_ = true;
  }
  void ToneOff() override { on_ = false; }

 private:
  static double SteadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  }
  void Ring() {
    const double now = now_ms_();
    if (rung_ && now - last_ring_ms_ < kMinRingGapMs) return;
    rung_ = true;
    last_ring_ms_ = now;
    ring_();
  }

  std::function<void()> ring_;
  std::function<double()> now_ms_;
  bool on_ = false;
  bool rung_ = false;
  double last_ring_ms_ = 0;
};

}  // namespace host
