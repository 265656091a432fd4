// The DOS services of one program run: command line, environment, the drive map that
// binds DOS paths to host directories, and the file-sharing mode for files opened next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace dos {

// The host's step that puts what was written to a file on the disk; false when it could
// not (a full file system reports here at the latest).
using SyncFile = std::function<bool(std::FILE*)>;
// The host's open of a file as fopen's `mode` asks, done so that it cannot block (a FIFO
// with no writer) and gives only a regular file; null with errno set otherwise (ENXIO:
// the path names no regular file).
using OpenFile = std::function<std::FILE*(const std::string& host, const char* mode)>;
// The host's taking of a board file's whole new content, to be written (as ReplaceHostFile
// writes it) in its own time, in the order given.
using ReplaceLater =
    std::function<void(const std::string& host, std::span<const std::uint8_t> bytes)>;

class Dos {
 public:
  // Parameter i from 1 as typed; empty beyond the last.
  std::string ParamStr(int i) const {
    return i >= 1 && i <= static_cast<int>(args.size()) ? args[i - 1] : std::string();
  }
  int ParamCount() const { return static_cast<int>(args.size()); }
  // Empty when unset. A name set in `env` wins over the host's environment.
  std::string GetEnv(const std::string& name) const {
    auto it = env.find(name);
    if (it != env.end()) return it->second;
    const char* value = host_env ? host_env(name.c_str()) : nullptr;
    return value ? std::string(value) : std::string();
  }

  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // The host's own environment, asked for a name that `env` does not hold (the host puts
  // only its own settings there, so a start-up does not copy the whole environment).
  const char* (*host_env)(const char* name) = nullptr;
  std::map<char, std::string> drives;  // drive letter (capital) to host directory
  std::uint8_t file_mode = 2;          // read/write, compatibility; 42h = deny none

  // Run on a board file written whole (ReplaceFile) before it takes the old one's place.
  SyncFile sync_file;
  // Where ReplaceFile hands a board file once its path is resolved, when the host writes
  // such files after the caller's output rather than before it; unset, ReplaceFile writes
  // at once.
  ReplaceLater replace_later;
  // Opens every file the DOS layer opens; unset, fopen after a look at the file's type.
  OpenFile open_file;
};

}  // namespace dos
