// Where the speaker is heard on this machine: the one sink DOORKIT_SOUND chose (a sound
// device, the terminal bell, a WAV or log file, or none) and, while a console is open,
// its viewers' bell beside it. The session decides from the settings what to open; this
// holds what it opened.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/sound/sound_file_failure.h"
#include "platform/pc/speaker.h"

namespace host {

class SpeakerSinks {
 public:
  explicit SpeakerSinks(std::function<double()> now_ms) : now_ms_(std::move(now_ms)) {}

  // wav:FILE and log:FILE; false with `error` set. A write that fails later goes to
  // `report`, once.
  bool OpenWav(const std::string& path, SoundFileReport report, std::string& error);
  bool OpenLog(const std::string& path, SoundFileReport report, std::string& error);
  // The default sound device; false when none opens.
  bool OpenAlsa();
  // The terminal bell, rung through `ring`.
  void UseBell(std::function<void()> ring);
  // The speaker's sink: the chosen one, or, with a `console_bell`, that one and a bell
  // rung through `console_bell` together. Each call makes the pair anew.
  pc::SoundSink* Sink(std::function<void()> console_bell);
  // The chosen sink let go (a WAV file gets its final header); the speaker must not hold
  // it any more.
  void Close() { chosen_.reset(); }

 private:
  std::function<double()> now_ms_;
  std::unique_ptr<pc::SoundSink> chosen_;
  std::unique_ptr<pc::SoundSink> console_bell_;
  std::unique_ptr<pc::SoundSink> tee_;
};

}  // namespace host
