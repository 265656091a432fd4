/*
 * Remembers the tone and passes it to an attached sink; repeated NoSound calls reach it once.
 */
#include "platform/pc/speaker.h"

namespace pc {

void Speaker::Sound(std::uint16_t hz) {
  on_ = true;
  hz_ = hz;
  if (sink_) sink_->ToneOn(hz);
}

void Speaker::NoSound() {
  bool was_on = on_;
  on_ = false;
  if (sink_ && was_on) sink_->ToneOff();
}

}  // namespace pc
