// DOS paths on the host file system: drive mapping, case-insensitive names and the
// directory search behind FileExists.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos/dos_file.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// A DOS path taken apart: the host directory it starts from ("" for a relative host
// path) and its components, without empty ones.
struct SplitPath {
  std::string root;
  std::vector<std::string> parts;
  bool mapped = false;  // root is a drive's directory
  int error = kOk;
};

// On a mapped drive "." and ".." are taken as DOS takes them: ".." leaves the directory
// before it and stops at the drive's root, so no path climbs out of the drive's directory.
void AddPart(SplitPath& s, std::string part) {
  if (part.empty()) return;
  if (s.mapped && part == ".") return;
  if (s.mapped && part == "..") {
    if (!s.parts.empty()) s.parts.pop_back();
    return;
  }
  s.parts.push_back(std::move(part));
}

SplitPath Split(const Dos& dos, std::string_view path) {
  SplitPath s;
  if (path.size() >= 2 && path[1] == ':' && Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z') {
    auto it = dos.drives.find(Upper(path[0]));
    if (it == dos.drives.end()) {
      s.error = kPathNotFound;
      return s;
    }
    s.root = it->second;
    while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    s.mapped = true;
    path.remove_prefix(2);
  } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    s.root = "/";
  }
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      AddPart(s, std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  AddPart(s, std::move(part));
  return s;
}

// A name as found in a directory, with what the host says it is.
struct Match {
  std::string name;
  fs::file_status status;
};

// The first entry of `dir` (byte order, so the choice does not depend on the order the
// host lists a directory) whose name matches `name` without regard to case.
std::optional<Match> FindIgnoringCase(const std::string& dir, std::string_view name) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  std::optional<Match> best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name) && (!best || entry < best->name)) {
      std::error_code status_ec;
      best = Match{entry, it->status(status_ec)};
    }
  }
  return best;
}

// What a name in `dir` stands for: the exact name when it exists, else the first
// case-insensitive match, else nothing; each is looked up once, and what it is comes
// with it. `blocked` is set when the host refuses to look (a directory that cannot be
// searched): the name is then taken as written.
std::optional<Match> MatchComponent(const std::string& dir, const std::string& name,
                                    bool& blocked) {
  if (name == "." || name == "..") return Match{name, fs::file_status(fs::file_type::directory)};
  std::error_code ec;
  fs::file_status st = fs::status(Join(dir, name), ec);
  if (fs::exists(st)) return Match{name, st};
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    blocked = true;
    return Match{name, st};
  }
  return FindIgnoringCase(dir, name);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path.empty() ? "." : path, ec);
}

// Resolves every component but the last as an existing directory.
struct DirResult {
  std::string dir;
  int error = kOk;
  bool blocked = false;
};

// The first `count` components joined as written, when none of them is "." or "..".
std::optional<std::string> JoinedAsWritten(const SplitPath& s, std::size_t count) {
  std::string path = s.root;
  for (std::size_t i = 0; i < count; ++i) {
    if (s.parts[i] == "." || s.parts[i] == "..") return std::nullopt;
    path = Join(path, s.parts[i]);
  }
  return path;
}

// When the path as written is there, every directory on the way is there under the name
// written, which is the name the walk takes first: one look stands for the whole walk.
std::optional<fs::file_status> StatusAsWritten(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  std::error_code ec;
  fs::file_status st = fs::status(*path, ec);
  if (!fs::exists(st)) return std::nullopt;
  return st;
}

DirResult ResolveDirectory(const SplitPath& s, std::size_t count) {
  if (count > 0) {
    std::optional<std::string> written = JoinedAsWritten(s, count);
    std::optional<fs::file_status> st = StatusAsWritten(written);
    if (st && fs::is_directory(*st)) return DirResult{*written};
  }
  DirResult r{s.root};
  if (s.mapped && !IsDirectory(r.dir)) {
    r.error = kPathNotFound;
    return r;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (r.blocked) {
      r.dir = Join(r.dir, s.parts[i]);
      continue;
    }
    std::optional<Match> found = MatchComponent(r.dir, s.parts[i], r.blocked);
    if (!found) {
      r.error = kPathNotFound;
      return r;
    }
    r.dir = Join(r.dir, found->name);
    if (!r.blocked && !fs::is_directory(found->status)) {
      r.error = kPathNotFound;
      return r;
    }
  }
  return r;
}

// DOS wildcard matching without regard to case: ? is any one character, * any run of
// characters; a pattern ending in ".*" also matches a name without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (WildcardMatch(pattern.substr(1), name.substr(i))) return true;
    }
    return false;
  }
  if (pattern == ".*" && name.empty()) return true;
  if (name.empty()) return false;
  if (pattern[0] != '?' && Upper(pattern[0]) != Upper(name[0])) return false;
  return WildcardMatch(pattern.substr(1), name.substr(1));
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

HostKind KindOf(const fs::file_status& st) {
  if (fs::is_regular_file(st)) return HostKind::kRegular;
  if (fs::is_directory(st)) return HostKind::kDirectory;
  if (fs::exists(st)) return HostKind::kOther;
  return st.type() == fs::file_type::not_found ? HostKind::kMissing : HostKind::kUnknown;
}

}  // namespace

ResolvedPath ResolvePath(const Dos& dos, std::string_view dos_path) {
  SplitPath s = Split(dos, dos_path);
  if (s.error != kOk) return {"", s.error};
  if (s.parts.empty()) {
    if (s.root.empty()) return {"", kPathNotFound};
    if (s.mapped && !IsDirectory(s.root)) return {"", kPathNotFound};
    return {s.root, kOk};
  }
  std::optional<std::string> written = JoinedAsWritten(s, s.parts.size());
  if (std::optional<fs::file_status> st = StatusAsWritten(written))
    return {*written, kOk, KindOf(*st)};
  DirResult d = ResolveDirectory(s, s.parts.size() - 1);
  if (d.error != kOk) return {"", d.error};
  const std::string& last = s.parts.back();
  if (d.blocked) return {Join(d.dir, last), kOk};
  bool blocked = false;
  std::optional<Match> found = MatchComponent(d.dir, last, blocked);
  if (!found) return {Join(d.dir, last), kOk, HostKind::kMissing};
  return {Join(d.dir, found->name), kOk, blocked ? HostKind::kUnknown : KindOf(found->status)};
}

bool FileExists(const Dos& dos, std::string_view dos_path) {
  SplitPath s = Split(dos, dos_path);
  if (s.error != kOk || s.parts.empty()) return false;
  DirResult d = ResolveDirectory(s, s.parts.size() - 1);
  if (d.error != kOk) return false;
  const std::string& pattern = s.parts.back();
  bool wild = pattern.find_first_of("*?") != std::string::npos;
  // The exact name first: a directory that may be searched but not listed still answers.
  if (!wild && IsRegularFile(Join(d.dir, pattern))) return true;
  std::error_code ec;
  fs::directory_iterator it(d.dir.empty() ? "." : d.dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    bool match = wild ? WildcardMatch(pattern, entry) : SameIgnoringCase(pattern, entry);
    if (match && IsRegularFile(it->path().string())) return true;
  }
  return false;
}

}  // namespace dos
