/*
 * Holds the sink chosen for the speaker and, if asked, joins it with a console bell. Each choice
 * replaces the one before, and a failed open leaves none. Choose before calling Sink, since the
 * tee keeps a plain pointer to the chosen sink.
 */
#include "platform/host/sound/speaker_sinks.h"

#include "platform/host/sound/sound_alsa.h"
#include "platform/host/sound/sound_bell.h"
#include "platform/host/sound/sound_log.h"
#include "platform/host/sound/sound_tee.h"
#include "platform/host/sound/sound_wav.h"

namespace host {

bool SpeakerSinks::OpenWav(const std::string& path, SoundFileReport report, std::string& error) {
  auto wav = SoundWav::Open(path, now_ms_, error);
  if (wav) wav->SetFailureReport(std::move(report));
  chosen_ = std::move(wav);
  return chosen_ != nullptr;
}

bool SpeakerSinks::OpenLog(const std::string& path, SoundFileReport report, std::string& error) {
  auto log = SoundLog::Open(path, now_ms_, error);
  if (log) log->SetFailureReport(std::move(report));
  chosen_ = std::move(log);
  return chosen_ != nullptr;
}

bool SpeakerSinks::OpenAlsa() {
  chosen_ = OpenAlsaSound();
  return chosen_ != nullptr;
}

void SpeakerSinks::UseBell(std::function<void()> ring) {
  chosen_ = std::make_unique<SoundBell>(std::move(ring), now_ms_);
}

// The result still belongs to this object. It is null when nothing was chosen and no bell is
// given; with a bell, the tee skips a null first sink.
pc::SoundSink* SpeakerSinks::Sink(std::function<void()> console_bell) {
  if (!console_bell) return chosen_.get();
  console_bell_ = std::make_unique<SoundBell>(std::move(console_bell));
  tee_ = std::make_unique<SoundTee>(chosen_.get(), console_bell_.get());
  return tee_.get();
}

}  // namespace host
