#include "tools/doorkit/web/web_keys.h"

#include "text/control_chars.h"

namespace doorkit::web {
namespace {

using text::kEsc;
constexpr std::size_t kMaxSequence = 16;

struct Named {
  std::string_view name, bytes;
};
constexpr Named kNamed[] = {
    {"F1", "\x1bOP"},   {"F2", "\x1bOQ"},    {"F3", "\x1bOR"},    {"F4", "\x1bOS"},
    {"F5", "\x1b[15~"}, {"F6", "\x1b[17~"},  {"F7", "\x1b[18~"},  {"F8", "\x1b[19~"},
    {"F9", "\x1b[20~"}, {"F10", "\x1b[21~"}, {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"},
    {"Up", "\x1b[A"},   {"Down", "\x1b[B"},  {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
    {"Esc", "\x1b"},    {"Enter", "\r"},
};

bool Printable(char c) {
  return c >= 0x20 && c <= 0x7e;
}

bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the key after an ESC (`s` starts after it); 0 when it is none: a CSI
// sequence whole, SS3 and a letter, or one printable character (Alt with it). A terminal's
// command strings (OSC, APC) are no key.
std::size_t KeyAfterEsc(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == '[') {
    for (std::size_t i = 1; i < s.size() && i <= kMaxSequence; ++i) {
      char c = s[i];
      if ((c >= '0' && c <= '9') || c == ';') continue;
      return Letter(c) || c == '~' ? i + 1 : 0;
    }
    return 0;
  }
  if (s[0] == 'O' && s.size() >= 2 && Letter(s[1])) return 2;
  if (s[0] == ']' || s[0] == '_') return 0;
  return Printable(s[0]) ? 1 : 0;
}

}  // namespace

std::string CheckKeys(std::string_view bytes) {
  if (bytes.size() > kMaxKeyBytes)
    return "at most " + std::to_string(kMaxKeyBytes) + " bytes of keys at a time";
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] != kEsc) {
      ++i;
      continue;
    }
    std::string_view rest = bytes.substr(i + 1);
    if (rest.empty()) break;                     // the Esc key
    if (rest[0] == kEsc) rest.remove_prefix(1);  // Alt with the key that follows
    std::size_t seq = KeyAfterEsc(rest);
    if (seq == 0) return "not a key: an escape sequence no terminal sends for one";
    i = bytes.size() - rest.size() + seq;
  }
  return {};
}

std::optional<std::string> NamedKey(std::string_view name) {
  for (const Named& n : kNamed)
    if (n.name == name) return std::string(n.bytes);
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") {
    char c = name[4];
    if (c >= 'A' && c <= 'Z') return std::string{kEsc, static_cast<char>(c + 32)};
    if (c >= '0' && c <= '9') return std::string{kEsc, c};
  }
  return std::nullopt;
}

}  // namespace doorkit::web
