// The speaker's sinks: the chosen one alone, or beside the console's bell once a console
// is open, the pair made anew at each wiring.
#include "platform/host/sound/speaker_sinks.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

double Now() {
  return 0;
}

TEST(SpeakerSinks, TheChosenSinkAloneOrBesideTheConsolesBell) {
  SpeakerSinks sinks{Now};
  int terminal_rings = 0;
  int console_rings = 0;
  sinks.UseBell([&] { ++terminal_rings; });
  pc::SoundSink* alone = sinks.Sink(nullptr);
  ASSERT_NE(alone, nullptr);
  alone->ToneOn(440);
  alone->ToneOff();
  EXPECT_EQ(terminal_rings, 1);
  pc::SoundSink* both = sinks.Sink([&] { ++console_rings; });
  ASSERT_NE(both, alone);
  both->ToneOn(440);
  EXPECT_EQ(terminal_rings, 1);  // the terminal's bell rings at most once in 250 ms
  EXPECT_EQ(console_rings, 1);
}

TEST(SpeakerSinks, NoSinkUntilOneIsChosenAndAFileThatCannotOpenIsAnError) {
  dos::testing::TempDir dir;
  SpeakerSinks sinks{Now};
  EXPECT_EQ(sinks.Sink(nullptr), nullptr);
  std::string error;
  EXPECT_FALSE(sinks.OpenWav(dir / "missing/tones.wav", nullptr, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(sinks.Sink(nullptr), nullptr);
  EXPECT_TRUE(sinks.OpenLog(dir / "tones.log", nullptr, error)) << error;
  EXPECT_NE(sinks.Sink(nullptr), nullptr);
}

}  // namespace
}  // namespace host
