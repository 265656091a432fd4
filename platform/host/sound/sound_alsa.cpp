/*
 * Plays the speaker's tone as generated samples on a sound device. OpenAlsaSound binds the
 * library's functions at run time, sets the device up and hands both to a sink that owns the
 * device and one thread. ToneOn and ToneOff only change the frequency under the mutex; the thread
 * reads it before each chunk and writes with the mutex free, so a caller does not wait for a
 * write.
 */
#include "platform/host/sound/sound_alsa.h"

#ifdef DOORKIT_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <dlfcn.h>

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

// The library is opened only when a door asks for the sound device, so a door with any
// other sound setting never maps it (and starts without its cost).
struct Alsa {
  decltype(&snd_lib_error_set_handler) error_set_handler = nullptr;
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_nonblock) nonblock = nullptr;
  decltype(&snd_pcm_set_params) set_params = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
  decltype(&snd_pcm_prepare) prepare = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
};

template <typename F>
bool Find(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

// Loaded once, kept for the process's life; null when the library is not installed.
const Alsa* LoadAlsa() {
  // A failure is kept as well: later calls return the same null without trying again. On success
  // the library stays open, as the table points into it.
  static const Alsa* loaded = []() -> const Alsa* {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Alsa a;
    bool all = Find(lib, "snd_lib_error_set_handler", a.error_set_handler) &&
               Find(lib, "snd_pcm_open", a.open) && Find(lib, "snd_pcm_nonblock", a.nonblock) &&
               Find(lib, "snd_pcm_set_params", a.set_params) &&
               Find(lib, "snd_pcm_writei", a.writei) && Find(lib, "snd_pcm_recover", a.recover) &&
               Find(lib, "snd_pcm_drop", a.drop) && Find(lib, "snd_pcm_prepare", a.prepare) &&
               Find(lib, "snd_pcm_close", a.close);
    if (!all) {
      dlclose(lib);
      return nullptr;
    }
    return &a;
  }();
  return loaded;
}

class SoundAlsa : public pc::SoundSink {
 public:
  SoundAlsa(const Alsa& alsa, snd_pcm_t* pcm)
      : alsa_(alsa), pcm_(pcm), thread_([this] { Play(); }) {}
  ~SoundAlsa() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      hz_ = 0;
    }
    wake_.notify_all();
    // Play uses the device until it returns, so the thread is joined before the device is dropped
    // and closed.
    thread_.join();
    alsa_.drop(pcm_);
    alsa_.close(pcm_);
  }
  void ToneOn(unsigned hz) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hz_ = hz;
    }
    wake_.notify_all();
  }
  // No wake-up is needed: the thread sleeps only while hz_ is 0, and otherwise sees the change
  // before its next chunk.
  void ToneOff() override {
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
          alsa_.drop(pcm_);
          alsa_.prepare(pcm_);
          playing = 0;
        }
        wake_.wait(lock, [this] { return quit_ || hz_ != 0; });
        if (quit_) return;
        hz = hz_;
      }
      // A new frequency starts at the top of its wave; the same one runs on across chunks without
      // a jump.
      if (hz != playing) phase = 0;
      playing = hz;
      for (auto& s : chunk) {
        // At 441 Hz this is phase * 882 / 44100, so the level flips every 50 frames.
        s = (phase * 2 * hz / kRate) % 2 == 0 ? kAmplitude : -kAmplitude;
        ++phase;
      }
      snd_pcm_sframes_t n = alsa_.writei(pcm_, chunk.data(), chunk.size());
      // After an underrun this makes the device ready again; the failed chunk is not sent a second
      // time.
      if (n < 0) alsa_.recover(pcm_, static_cast<int>(n), 1);
    }
  }

  const Alsa& alsa_;
  snd_pcm_t* pcm_;
  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned hz_ = 0;
  bool quit_ = false;
  // Last, so that the mutex, the condition and the flags exist before Play runs.
  std::thread thread_;
};

}  // namespace

bool AlsaAvailable() {
  return LoadAlsa() != nullptr;
}

std::unique_ptr<pc::SoundSink> OpenAlsaSound(const char* device) {
  const Alsa* alsa = LoadAlsa();
  if (!alsa) return nullptr;
  alsa->error_set_handler(QuietErrors);
  snd_pcm_t* pcm = nullptr;
  // Opened non-blocking so that a busy device fails at once; blocking is then turned back on,
  // because the waits in writei pace the thread.
  if (alsa->open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (alsa->nonblock(pcm, 0) < 0 ||
      alsa->set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                       kLatencyUs) < 0) {
    alsa->close(pcm);
    return nullptr;
  }
  return std::make_unique<SoundAlsa>(*alsa, pcm);
}

}  // namespace host

#else

namespace host {

bool AlsaAvailable() {
  return false;
}
std::unique_ptr<pc::SoundSink> OpenAlsaSound(const char*) {
  return nullptr;
}

}  // namespace host

#endif
