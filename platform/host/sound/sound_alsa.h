// DOORKIT_SOUND=alsa: tones played on the default sound device while the speaker is on,
// as a square wave at the door's frequency. A thread feeds the device; when the speaker
// goes off what is queued is dropped, so a tone ends when the door ends it. Built only
// where the ALSA headers are found (DOORKIT_HAVE_ALSA); the library itself is loaded at
// the first open, so a door that never asks for the device never maps it.
#pragma once

#include <memory>

#include "platform/pc/speaker.h"

namespace host {

// Whether this build can play on a sound device at all (the library loads).
bool AlsaAvailable();
// A sound device ("default" is the one the sysop set up); none when it does not open
// (or the build has no ALSA).
std::unique_ptr<pc::SoundSink> OpenAlsaSound(const char* device = "default");

}  // namespace host
