/*
 * Plays tones as a square wave on an ALSA device, from a thread the sink owns. ToneOn and ToneOff
 * only set hz_ under mutex_; Play() reads it before each chunk, so a change takes effect between
 * chunks. OpenAlsaSound configures the device and hands it to the sink, which closes it.
 */
#include "platform/host/sound_alsa.h"

#ifdef DOORKIT_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kLatencyUs = 40000;
constexpr snd_pcm_uframes_t kChunkFrames = kRate / 200;  // 5 ms a write
constexpr std::int16_t kAmplitude = 6000;

// ALSA reports failures on stderr by default; here a missing device just means no sound.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

class SoundAlsa : public pc::SoundSink {
 public:
  explicit SoundAlsa(snd_pcm_t* pcm) : pcm_(pcm), thread_([this] { Play(); }) {}
  // The join comes before the device is dropped and closed, because Play() may still be writing to
  // it.
  ~SoundAlsa() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      hz_ = 0;
    }
    wake_.notify_all();
    thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }
  void ToneOn(unsigned hz) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hz_ = hz;
    }
    wake_.notify_all();
  }
  void ToneOff() override {
    // No wake is needed: the thread sleeps only while hz_ is 0, and otherwise looks again after
    // its chunk.
    std::lock_guard<std::mutex> lock(mutex_);
    hz_ = 0;
  }

 private:
  void Play() {
    std::vector<std::int16_t> chunk(kChunkFrames);
    std::uint64_t phase = 0;  // frames since the tone began
    unsigned playing = 0;
    for (;;) {
      unsigned hz;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (hz_ == 0 && playing) {  // the tone ended: what is queued goes too
          snd_pcm_drop(pcm_);
          snd_pcm_prepare(pcm_);
          playing = 0;
        }
        wake_.wait(lock, [this] { return quit_ || hz_ != 0; });
        if (quit_) return;
        hz = hz_;
      }
      if (hz != playing) phase = 0;
      playing = hz;
      for (auto& s : chunk) {
        // At 441 Hz, phase * 882 / 44100 steps every 50 frames, so frames 0 to 49 are high and 50
        // to 99 low.
        s = (phase * 2 * hz / kRate) % 2 == 0 ? kAmplitude : -kAmplitude;
        ++phase;
      }
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, chunk.data(), chunk.size());
      if (n < 0) snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    }
  }

  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned hz_ = 0;
  bool quit_ = false;
  // Must stay last: members are built in this order, and Play() uses the others as soon as it
  // starts.
  std::thread thread_;
};

}  // namespace

bool AlsaAvailable() {
  return true;
}

std::unique_ptr<pc::SoundSink> OpenAlsaSound(const char* device) {
  snd_lib_error_set_handler(QuietErrors);
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking so a busy device fails at once; blocking is then restored so that
  // snd_pcm_writei paces Play().
  if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                         kLatencyUs) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<SoundAlsa>(pcm);
}

}  // namespace host

#else

namespace host {

bool AlsaAvailable() {
  return false;
}
std::unique_ptr<pc::SoundSink> OpenAlsaSound() {
  return nullptr;
}

}  // namespace host

#endif
