// The speaker heard in two places at once: the sysop's chosen sink and the console's
// bell.
#pragma once

#include "platform/pc/speaker.h"

namespace host {

class SoundTee : public pc::SoundSink {
 public:
  SoundTee(pc::SoundSink* first, pc::SoundSink* second) : first_(first), second_(second) {}
  void ToneOn(unsigned hz) override {
    if (first_) first_->ToneOn(hz);
    if (second_) second_->ToneOn(hz);
  }
  void ToneOff() override {
    if (first_) first_->ToneOff();
    if (second_) second_->ToneOff();
  }

 private:
  pc::SoundSink* first_;
  pc::SoundSink* second_;
};

}  // namespace host
