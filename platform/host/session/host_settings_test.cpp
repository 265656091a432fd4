/*
 * Checks ParseHostSettings on small maps built in place rather than on the process's environment.
 * The tests go from no settings, through accepted forms and empty values, to refused values with
 * their exact error lines. Each parse gets a fresh HostSettings, because the parser does not clear
 * the settings first.
 */
#include "platform/host/session/host_settings.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Env = std::map<std::string, std::string>;

TEST(HostSettings, UnsetMeansTheDefaults) {
  HostSettings s;
  // PATH is an unrelated variable: the map is not empty, yet the checked fields keep their
  // defaults.
  EXPECT_FALSE(ParseHostSettings({{"PATH", "/bin"}}, s).has_value());
  EXPECT_EQ(s.local.kind, LocalSetting::Kind::kDefault);
  EXPECT_EQ(s.rows, 0);
  EXPECT_EQ(s.sound.kind, SoundSetting::Kind::kAuto);
  EXPECT_FALSE(s.screen_dump.has_value());
  EXPECT_EQ(s.page_command, "");
}

TEST(HostSettings, EveryFormIsRead) {
  HostSettings s;
  // The space and the second colon must survive: "wav:/tmp/a:b.wav" loses only its first 4
  // characters and gives "/tmp/a:b.wav".
  ASSERT_FALSE(ParseHostSettings({{"DOORKIT_LOCAL", "keys:/tmp/k p"},
                                  {"DOORKIT_ROWS", "50"},
                                  {"DOORKIT_SOUND", "wav:/tmp/a:b.wav"},
                                  {"DOORKIT_SCREEN_DUMP", "/tmp/dump.txt"},
                                  {"DOORKIT_PAGE_COMMAND", "/usr/local/bin/page me"}},
                                 s)
                   .has_value());
  EXPECT_EQ(s.local.kind, LocalSetting::Kind::kKeys);
  EXPECT_EQ(s.local.path, "/tmp/k p");
  EXPECT_EQ(s.rows, 50);
  EXPECT_EQ(s.sound.kind, SoundSetting::Kind::kWav);
  EXPECT_EQ(s.sound.path, "/tmp/a:b.wav");
  EXPECT_EQ(s.screen_dump, "/tmp/dump.txt");
  EXPECT_EQ(s.page_command, "/usr/local/bin/page me");

  // The wav form is checked above; "log:x" has the shortest path WithPath accepts, one character.
  struct {
    const char* value;
    SoundSetting::Kind kind;
  } sounds[] = {{"auto", SoundSetting::Kind::kAuto},
                {"none", SoundSetting::Kind::kNone},
                {"bell", SoundSetting::Kind::kBell},
                {"alsa", SoundSetting::Kind::kAlsa},
                {"log:x", SoundSetting::Kind::kLog}};
  for (auto c : sounds) {
    HostSettings t;
    ASSERT_FALSE(ParseHostSettings({{"DOORKIT_SOUND", c.value}}, t).has_value()) << c.value;
    EXPECT_EQ(t.sound.kind, c.kind) << c.value;
  }
  for (const char* local : {"tty", "none"}) {
    HostSettings t;
    EXPECT_FALSE(ParseHostSettings({{"DOORKIT_LOCAL", local}}, t).has_value()) << local;
  }
}

TEST(HostSettings, EmptyValueCountsAsUnset) {
  HostSettings defaults;
  HostSettings s;
  auto error = ParseHostSettings({{"DOORKIT_LOCAL", ""},
                                  {"DOORKIT_ROWS", ""},
                                  {"DOORKIT_SOUND", ""},
                                  {"DOORKIT_SCREEN_DUMP", ""}},
                                 s);
  EXPECT_FALSE(error.has_value());
  // Compared with an untouched HostSettings, not with literals, so the test still holds if a
  // default changes.
  EXPECT_EQ(s.local.kind, defaults.local.kind);
  EXPECT_EQ(s.rows, defaults.rows);
  EXPECT_EQ(s.sound.kind, defaults.sound.kind);
  EXPECT_EQ(s.screen_dump, defaults.screen_dump);
}

// Each case sets a single variable, so the line can come from no other. "TTY" shows that case
// matters, "25 " that blanks are not trimmed, and "keys:" and "wav:" that a prefix needs a path
// after it.
TEST(HostSettings, MalformedValueNamesTheVariable) {
  struct {
    const char* name;
    const char* value;
    const char* line;
  } cases[] = {
      {"DOORKIT_LOCAL", "TTY", "DOORKIT_LOCAL: \"TTY\" is not tty, none or keys:PATH"},
      {"DOORKIT_LOCAL", "keys:", "DOORKIT_LOCAL: \"keys:\" is not tty, none or keys:PATH"},
      {"DOORKIT_ROWS", "43", "DOORKIT_ROWS: \"43\" is not 25 or 50"},
      {"DOORKIT_ROWS", "25 ", "DOORKIT_ROWS: \"25 \" is not 25 or 50"},
      {"DOORKIT_SOUND",
       "wav:", "DOORKIT_SOUND: \"wav:\" is not auto, none, bell, alsa, wav:FILE or log:FILE"},
      {"DOORKIT_SOUND", "beep",
       "DOORKIT_SOUND: \"beep\" is not auto, none, bell, alsa, wav:FILE or log:FILE"},
      {"DOORKIT_PAGE_COMMAND", "page-me",
       "DOORKIT_PAGE_COMMAND: \"page-me\" is not an absolute path"},
  };
  for (auto c : cases) {
    HostSettings s;
    auto error = ParseHostSettings({{c.name, c.value}}, s);
    // ASSERT, not EXPECT, because reading `*error` from an empty optional is undefined.
    ASSERT_TRUE(error.has_value()) << c.name << "=" << c.value;
    EXPECT_EQ(*error, c.line);
  }
}

}  // namespace
}  // namespace host
