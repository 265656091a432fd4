/*
 * Turns DOORKIT_* entries of an environment map into a HostSettings. ParseHostSettings looks the
 * variables up in a fixed order; local and sound values go to helpers that write into their part
 * of the settings or return an error line. The first error ends the parse, and what was read
 * before it stays in the settings, so they are complete only when nothing is returned.
 */
#include "platform/host/session/host_settings.h"

#include "platform/host/process/page_command.h"

namespace host {
namespace {

// An empty value counts as unset, as it does for the caller's lines.
const std::string* Find(const std::map<std::string, std::string>& env, const char* name) {
  auto it = env.find(name);
  // The pointer refers into `env`, so it holds only as long as that entry does.
  return it == env.end() || it->second.empty() ? nullptr : &it->second;
}

std::string Malformed(const char* name, const std::string& value, const char* forms) {
  return std::string(name) + ": \"" + value + "\" is not " + forms;
}

// "prefix:rest" with a non-empty rest.
bool WithPath(const std::string& value, std::string_view prefix, std::string& path) {
  // With `<=` a bare prefix is refused: "wav:" has 4 characters, as many as the prefix. On false
  // `path` is untouched, so ParseSound can try "log:" next with the same field.
  if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0) return false;
  path = value.substr(prefix.size());
  return true;
}

std::optional<std::string> ParseLocal(const std::string& v, LocalSetting& local) {
  if (v == "tty") {
    local.kind = LocalSetting::Kind::kTty;
  } else if (v == "none") {
    local.kind = LocalSetting::Kind::kNone;
  } else if (WithPath(v, "keys:", local.path)) {
    local.kind = LocalSetting::Kind::kKeys;
  } else {
    return Malformed("DOORKIT_LOCAL", v, "tty, none or keys:PATH");
  }
  return std::nullopt;
}

std::optional<std::string> ParseSound(const std::string& v, SoundSetting& sound) {
  using K = SoundSetting::Kind;
  static const std::map<std::string, K> kPlain = {
      {"auto", K::kAuto}, {"none", K::kNone}, {"bell", K::kBell}, {"alsa", K::kAlsa}};
  if (auto it = kPlain.find(v); it != kPlain.end()) {
    sound.kind = it->second;
  } else if (WithPath(v, "wav:", sound.path)) {
    sound.kind = K::kWav;
  } else if (WithPath(v, "log:", sound.path)) {
    sound.kind = K::kLog;
  } else {
    return Malformed("DOORKIT_SOUND", v, "auto, none, bell, alsa, wav:FILE or log:FILE");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ParseHostSettings(const std::map<std::string, std::string>& env,
                                             HostSettings& settings) {
  if (const std::string* v = Find(env, "DOORKIT_LOCAL"))
    if (auto error = ParseLocal(*v, settings.local)) return error;
  if (const std::string* v = Find(env, "DOORKIT_ROWS")) {
    // Compared as text, so "25 " and "025" are refused, not read as 25.
    if (*v == "25" || *v == "50") {
      settings.rows = *v == "25" ? 25 : 50;
    } else {
      return Malformed("DOORKIT_ROWS", *v, "25 or 50");
    }
  }
  if (const std::string* v = Find(env, "DOORKIT_SOUND"))
    if (auto error = ParseSound(*v, settings.sound)) return error;
  // Any non-empty text is accepted here and for the console, so neither can be malformed.
  if (const std::string* v = Find(env, "DOORKIT_SCREEN_DUMP")) settings.screen_dump = *v;
  if (const std::string* v = Find(env, "DOORKIT_CONSOLE")) settings.console = *v;
  if (auto error = ParsePageCommand(env, settings.page_command)) return error;
  return std::nullopt;
}

}  // namespace host
