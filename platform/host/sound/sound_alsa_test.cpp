#include "platform/host/sound/sound_alsa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/pc/speaker.h"

namespace host {
namespace {

// The "null" device takes samples like a sound card and plays nothing, so the player
// thread's life can be checked on a machine without one.
TEST(SoundAlsa, TonesStartStopAndTheSinkShutsDown) {
  if (!AlsaAvailable()) GTEST_SKIP() << "built without ALSA";
  auto sink = OpenAlsaSound("null");
  if (!sink) GTEST_SKIP() << "no ALSA null device";
  pc::Speaker speaker;
  speaker.AttachSink(sink.get());
  for (unsigned hz : {100u, 399u, 100u}) {
    speaker.Sound(static_cast<std::uint16_t>(hz));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    speaker.NoSound();
  }
  speaker.Sound(250);  // still on when the sink goes
  auto start = std::chrono::steady_clock::now();
  sink.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(SoundAlsa, DeviceThatDoesNotExistGivesNoSink) {
  EXPECT_EQ(OpenAlsaSound("no-such-device-here"), nullptr);
}

}  // namespace
}  // namespace host
