/*
 * Turns tone changes into a growing WAV file without a thread or timer. Each change first calls
 * FillTo, which writes the samples owed since the last one at the old frequency, then sets the new
 * frequency and rewrites the header. After a failed write both steps do nothing, and after Close
 * as well.
 */
#include "platform/host/sound/sound_wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace host {
namespace {

// The data chunk must fit the 32-bit RIFF sizes.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - SoundWav::kHeaderBytes) / 2;

void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// The host's error number of a write that failed, or 0.
int WriteAll(int fd, const unsigned char* p, std::size_t n) {
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

}  // namespace

std::unique_ptr<SoundWav> SoundWav::Open(const std::string& path, std::function<double()> now_ms,
                                         std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + " cannot be created: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SoundWav>(new SoundWav(fd, path, std::move(now_ms)));
}

// The clock is read through the member, since the parameter has been moved from by then; now_ms_
// must stay declared before start_ms_.
SoundWav::SoundWav(int fd, const std::string& path, std::function<double()> now_ms)
    : fd_(fd), now_ms_(std::move(now_ms)), start_ms_(now_ms_()), failure_("wav:" + path) {
  WriteHeader();
  lseek(fd_, kHeaderBytes, SEEK_SET);  // the samples follow the header
}

SoundWav::~SoundWav() {
  Close();
}

void SoundWav::ToneOn(unsigned hz) {
  FillTo(now_ms_());
  // A repeated call with the same frequency keeps the start, so the wave goes on unbroken.
  if (hz_ != hz) tone_start_ = samples_;
  hz_ = hz;
  WriteHeader();
}

void SoundWav::ToneOff() {
  FillTo(now_ms_());
  hz_ = 0;
  WriteHeader();
}

// Can be called again, as the destructor does: the descriptor is then -1.
void SoundWav::Close() {
  if (fd_ < 0) return;
  FillTo(now_ms_());
  WriteHeader();
  close(fd_);
  fd_ = -1;
}

// Square wave: the level flips every half period, counted from the tone's first sample.
void SoundWav::FillTo(double now_ms) {
  if (fd_ < 0 || failure_.failed()) return;
  // Counted from the start of the recording and not from the last call, so rounding does not add
  // up: 10 ms is sample 80. A clock behind the start gives 0, and nothing is written.
  double target_d = std::floor((now_ms - start_ms_) * kSampleRate / 1000.0);
  std::uint64_t target = target_d > 0 ? static_cast<std::uint64_t>(target_d) : 0;
  if (target > kMaxSamples) target = kMaxSamples;
  unsigned char buf[4096];
  while (samples_ < target) {
    std::size_t n = 0;
    while (samples_ < target && n + 2 <= sizeof buf) {
      std::int16_t level = 0;
      if (hz_) {
        std::uint64_t k = samples_ - tone_start_;
        // At 400 Hz this is k * 800 / 8000, so samples 0 to 9 are high and 10 to 19 low.
        level = (k * 2 * hz_ / kSampleRate) % 2 == 0 ? kAmplitude : -kAmplitude;
      }
      Put16(buf + n, static_cast<std::uint16_t>(level));
      n += 2;
      ++samples_;
    }
    if (int e = WriteAll(fd_, buf, n)) return failure_.Report(e);
  }
}

// Written with pwrite, which leaves the file offset at the end of the samples, where the next
// FillTo goes on.
void SoundWav::WriteHeader() {
  if (fd_ < 0 || failure_.failed()) return;
  unsigned char h[kHeaderBytes];
  std::uint32_t data = static_cast<std::uint32_t>(samples_ * 2);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 is 36.
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);  // fmt chunk size
  Put16(h + 20, 1);   // PCM
  Put16(h + 22, 1);   // mono
  Put32(h + 24, kSampleRate);
  Put32(h + 28, kSampleRate * 2);  // bytes a second
  Put16(h + 32, 2);                // bytes a frame
  Put16(h + 34, 16);               // bits a sample
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  while (pwrite(fd_, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) {
    if (errno != EINTR) return failure_.Report(errno);
  }
}

}  // namespace host
