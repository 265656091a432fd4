/*
 * Turns the drive map setting into a map from capital letters to directories, or into a message
 * for the user. The value is cut at commas and each entry is added to a scratch map, which
 * replaces the caller's only after the last entry passes. An empty message stands for success at
 * both levels.
 */
#include "platform/dos/drive_map.h"

namespace dos {
namespace {

constexpr const char* kForm = " (expected LETTER=DIRECTORY entries separated by commas)";

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Parses one LETTER=DIRECTORY entry into `drives`, or says what is wrong with it.
std::string ParseEntry(std::string_view entry, std::map<char, std::string>& drives) {
  std::size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return "entry " + Quoted(entry) + " has no '='" + kForm;
  std::string_view letter = entry.substr(0, eq);
  std::string_view dir = entry.substr(eq + 1);
  // Any length but one becomes NUL, which fails the A-Z test, so "", "CD" and "C:" share one
  // message.
  char c = letter.size() == 1 ? letter[0] : '\0';
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') {
    return "entry " + Quoted(entry) + ": " + Quoted(letter) + " is not a drive letter A-Z";
  }
  if (dir.empty()) return "entry " + Quoted(entry) + " gives drive " + c + " no directory";
  if (drives.count(c)) return "drive " + std::string(1, c) + " is mapped twice";
  drives[c] = std::string(dir);
  return "";
}

}  // namespace

std::string ParseDriveMap(std::string_view value, std::map<char, std::string>& drives) {
  std::map<char, std::string> parsed;
  if (!value.empty()) {
    std::size_t start = 0;
    while (true) {
      std::size_t comma = value.find(',', start);
      // With no comma left the count is huge and substr stops at the end. After "C=/a," start is
      // 5, the size, which gives an empty entry.
      std::string_view entry = value.substr(start, comma - start);
      if (entry.empty()) return std::string("empty entry") + kForm;
      if (std::string error = ParseEntry(entry, parsed); !error.empty()) return error;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  drives = std::move(parsed);
  return "";
}

}  // namespace dos
