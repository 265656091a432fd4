#include "tools/doorkit/web/web_keys.h"

namespace doorkit::web {
namespace {

constexpr char kEsc = '\x1b';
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

// The length of the sequence after an ESC at `s` (s starts after the ESC); 0 when it is
// none of ours.
std::size_t SequenceAfterEsc(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == '[') {
    for (std::size_t i = 1; i < s.size() && i <= kMaxSequence; ++i) {
      char c = s[i];
      if ((c >= '0' && c <= '9') || c == ';') continue;
      return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~') ? i + 1 : 0;
    }
    return 0;
  }
  if (s[0] == 'O')
    return s.size() >= 2 && ((s[1] >= 'A' && s[1] <= 'Z') || (s[1] >= 'a' && s[1] <= 'z')) ? 2 : 0;
  return 0;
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
    if (rest[0] == kEsc) rest.remove_prefix(1);  // Alt with the sequence that follows
    std::size_t seq = SequenceAfterEsc(rest);
    if (seq == 0 && !rest.empty() && Printable(rest[0]) && rest.size() == bytes.size() - i - 1)
      seq = 1;  // Alt and a key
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
