// The settings of the sysop's side read from the environment: DOORKIT_LOCAL,
// DOORKIT_ROWS, DOORKIT_SOUND, DOORKIT_SCREEN_DUMP, DOORKIT_PAGE_COMMAND and
// DOORKIT_CONSOLE. A set variable must hold one of its forms; anything else is malformed.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace host {

struct LocalSetting {
  enum class Kind { kDefault, kTty, kNone, kKeys };
  Kind kind = Kind::kDefault;
  std::string path;  // keys:PATH
};

struct SoundSetting {
  enum class Kind { kAuto, kNone, kBell, kAlsa, kWav, kLog };
  Kind kind = Kind::kAuto;
  std::string path;  // wav:FILE, log:FILE
};

struct HostSettings {
  LocalSetting local;
  int rows = 0;  // 25 or 50; 0 when unset (chosen by the terminal's size)
  SoundSetting sound;
  std::optional<std::string> screen_dump;
  std::optional<std::string> console;  // the socket path's pattern, %n not yet filled in
  std::string page_command;            // DOORKIT_PAGE_COMMAND; empty when unset
};

// Fills `settings`; on a malformed value returns the line for standard error, which
// names the variable and what is wrong with it.
std::optional<std::string> ParseHostSettings(const std::map<std::string, std::string>& env,
                                             HostSettings& settings);

}  // namespace host
