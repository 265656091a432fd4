// The WAV and log sound sinks on a clock the test moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/sound/sound_bell.h"
#include "platform/host/sound/sound_log.h"
#include "platform/host/sound/sound_wav.h"
#include "platform/pc/speaker.h"

namespace host {
namespace {

// Opens the file afresh, so it sees only what the sink has already handed to the host. A file that
// does not open reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Little-endian. Each char goes through uint8_t so that a byte from 0x80 up is not sign-extended,
// and the top byte is widened before its shift so that it cannot overflow an int.
std::uint32_t U32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

// The samples after the header, low byte first; an odd byte at the end is left out.
std::vector<std::int16_t> Samples(const std::string& wav) {
  std::vector<std::int16_t> out;
  for (std::size_t i = SoundWav::kHeaderBytes; i + 1 < wav.size(); i += 2)
    out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[i]) |
                                            static_cast<std::uint8_t>(wav[i + 1]) << 8));
  return out;
}

// The clock moves only by hand, so the times in the file are exact. The file is read while the
// sink is still open, which would show a line held back in a buffer.
TEST(SoundLog, OneLinePerChangeWrittenAtOnce) {
  double now = 12.5;
  std::string path = testing::TempDir() + "/sound_log_test.txt";
  std::string error;
  auto log = SoundLog::Open(
      path, [&] { return now; }, error);
  ASSERT_TRUE(log) << error;
  pc::Speaker speaker;
  speaker.AttachSink(log.get());
  speaker.Sound(440);
  now = 162.5;
  speaker.NoSound();
  // Written before the sink is closed: nothing waits in a buffer.
  EXPECT_EQ(ReadFile(path), "12.500 on 440\n162.500 off\n");
  now = 1000.25;
  speaker.Sound(100);
  speaker.Sound(399);  // a new frequency while on is a change too
  EXPECT_EQ(ReadFile(path), "12.500 on 440\n162.500 off\n1000.250 on 100\n1000.250 on 399\n");
  log.reset();
  unlink(path.c_str());
}

// The message has to name the path, so that the reader knows which setting is wrong.
TEST(SoundLog, FileThatCannotBeCreatedIsAnError) {
  std::string error;
  EXPECT_FALSE(SoundLog::Open(
      "/nonexistent-dir/x.log", [] { return 0.0; }, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.log"), std::string::npos);
}

// The recording covers 20 ms at 8 samples a millisecond: 80 silent samples, 40 of tone, 40 silent.
// That is 160 samples or 320 bytes of data, and a RIFF size of 36 + 320.
TEST(SoundWav, SquareWaveWhileOnSilenceWhileOffInHostTime) {
  double now = 1000;  // the recording starts when the file is opened
  std::string path = testing::TempDir() + "/sound_wav_test.wav";
  std::string error;
  auto wav = SoundWav::Open(
      path, [&] { return now; }, error);
  ASSERT_TRUE(wav) << error;
  now = 1010;        // 10 ms of silence: 80 samples
  wav->ToneOn(400);  // half period of 10 samples at 8000 Hz
  now = 1015;        // 5 ms of tone: 40 samples
  wav->ToneOff();
  now = 1020;  // 5 ms of silence
  wav->Close();
  std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), SoundWav::kHeaderBytes + 160 * 2);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(file, 4), 36u + 320);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(file, 16), 16u);
  // Two 16-bit fields read as one number: the format in the low half, the channel count in the
  // high half.
  EXPECT_EQ(U32(file, 20), 1u | (1u << 16));  // PCM, mono
  EXPECT_EQ(U32(file, 24), SoundWav::kSampleRate);
  EXPECT_EQ(U32(file, 28), SoundWav::kSampleRate * 2);
  EXPECT_EQ(U32(file, 32), 2u | (16u << 16));  // 2 bytes a frame, 16 bits
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(U32(file, 40), 320u);

  std::vector<std::int16_t> s = Samples(file);
  const std::int16_t a = SoundWav::kAmplitude;
  for (int i = 0; i < 80; ++i) ASSERT_EQ(s[i], 0) << i;
  // The wave is counted from the tone's own first sample, number 80, so it starts at the positive
  // level and flips at 90, 100 and 110.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(s[80 + i], (i / 10) % 2 == 0 ? a : -a) << i;
  for (int i = 120; i < 160; ++i) ASSERT_EQ(s[i], 0) << i;
  unlink(path.c_str());
}

// ToneOn at 100 ms first writes the 800 samples of silence before it and then the header, so both
// sizes agree while the file is still open.
TEST(SoundWav, HeaderIsCurrentBeforeClose) {
  double now = 0;
  std::string path = testing::TempDir() + "/sound_wav_open_test.wav";
  std::string error;
  auto wav = SoundWav::Open(
      path, [&] { return now; }, error);
  ASSERT_TRUE(wav);
  now = 100;
  wav->ToneOn(200);
  std::string file = ReadFile(path);  // as a killed program would leave it
  EXPECT_EQ(U32(file, 40), 800u * 2);
  EXPECT_EQ(file.size(), SoundWav::kHeaderBytes + 800 * 2);
  wav.reset();
  unlink(path.c_str());
}

// A file every write to which fails as on a full disk.
constexpr const char* kFullDisk = "/dev/full";

// The device opens normally and only the writes fail, so Open succeeds. The first Sound brings the
// report; the five calls after it find the failure noted and write nothing.
TEST(SoundLog, AFullDiskIsReportedOnceAndTheTonesGoOn) {
  std::string error;
  auto log = SoundLog::Open(
      kFullDisk, [] { return 1.0; }, error);
  ASSERT_TRUE(log) << error;
  std::vector<std::string> reports;
  log->SetFailureReport([&](const std::string& line) { reports.push_back(line); });
  pc::Speaker speaker;
  speaker.AttachSink(log.get());
  for (int i = 0; i < 3; ++i) {
    speaker.Sound(440);
    speaker.NoSound();
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "DOORKIT_SOUND: log:/dev/full cannot be written (No space left on device): the sound "
            "is not recorded from here on");
}

// No report function is set, so the line goes to standard error. The constructor writes a header
// at once and so already fails inside Open, which is why the capture starts before it. Later tones
// and Close must add no second line.
TEST(SoundWav, AFullDiskIsOneLineOnStandardErrorAndTheTonesGoOn) {
  double now = 0;
  ::testing::internal::CaptureStderr();
  std::string error;
  auto wav = SoundWav::Open(
      kFullDisk, [&] { return now; }, error);
  ASSERT_TRUE(wav) << error;
  for (int i = 0; i < 3; ++i) {
    now += 100;
    wav->ToneOn(400);
    now += 100;
    wav->ToneOff();
  }
  wav->Close();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "DOORKIT_SOUND: wav:/dev/full cannot be written (No space left on device): the sound "
            "is not recorded from here on\n");
}

// The change from 100 to 200 comes without a NoSound between, so it is still the same ring. The
// clock then moves well past kMinRingGapMs, so that the gap cannot hold back the second one.
TEST(SoundBell, RingsOnceAtEachToneStart) {
  int rings = 0;
  double now = 0;
  SoundBell bell([&] { ++rings; }, [&] { return now; });
  pc::Speaker speaker;
  speaker.AttachSink(&bell);
  speaker.Sound(100);
  speaker.Sound(200);
  EXPECT_EQ(rings, 1);
  speaker.NoSound();
  now = 1000;
  speaker.Sound(100);
  EXPECT_EQ(rings, 2);
}

// Forty tones start here, and each ends before the next, so only the gap limits the rings. A tone
// exactly 250 ms after the last ring does ring, as the gap test is a strict less-than.
TEST(SoundBell, TonesStartedFastRingAFewTimesASecond) {
  int rings = 0;
  double now = 0;
  SoundBell bell([&] { ++rings; }, [&] { return now; });
  pc::Speaker speaker;
  speaker.AttachSink(&bell);
  // The incoming-call alert's passes: a tone every 50 ms for two seconds.
  for (; now < 2000; now += 50) {
    speaker.Sound(100);
    speaker.NoSound();
  }
  EXPECT_EQ(rings, 8);  // at 0, 250, 500, ... 1750 ms
}

}  // namespace
}  // namespace host
