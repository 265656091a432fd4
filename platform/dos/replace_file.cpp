// Board files written whole or not at all: a temporary file beside the old one, put on the
// disk, then renamed over it (over a symbolic link too, which is replaced, not followed).
#include "platform/dos/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/dos/dos_file.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(path, ec);
}

// A name of its own in the target's directory. The leading dot keeps it out of the DOS
// names the board looks for (NODE.*), should a crashed run leave it behind.
fs::path TemporaryName(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[20];
  std::snprintf(suffix, sizeof suffix, ".%012llx",
                static_cast<unsigned long long>(random() & 0xffffffffffffULL));
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

// Creates the temporary file, never one that exists already.
std::FILE* CreateTemporary(const fs::path& target, fs::path& name, int& error) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    name = TemporaryName(target);
    errno = 0;
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
    if (errno != EEXIST) break;
  }
  error = errno == ENOSPC ? kDiskWriteError : OpenError(errno);
  return nullptr;
}

// Rewriting a file in place needs write access to it: the same holds here, so a file the
// sysop made read-only stays as it is.
int CheckWritable(const fs::path& target) {
  std::error_code ec;
  if (IsLink(target) || !fs::exists(target, ec)) return kOk;  // a link is replaced, not used
  if (fs::is_directory(target, ec)) return kAccessDenied;
  errno = 0;
  std::FILE* f = std::fopen(target.c_str(), "r+b");
  if (!f) return OpenError(errno);
  std::fclose(f);
  return kOk;
}

// Writes and syncs the content; false when any of it did not reach the file.
bool WriteAll(std::FILE* f, std::span<const std::uint8_t> bytes, const SyncFile& sync) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
  if (std::fflush(f) != 0) return false;
  return !sync || sync(f);
}

// The old file's permission bits for the new one, so the board still reads it as before.
void KeepPermissions(const fs::path& target, const fs::path& temporary) {
  std::error_code ec;
  if (IsLink(target)) return;
  fs::file_status st = fs::status(target, ec);
  if (!ec && fs::exists(st)) fs::permissions(temporary, st.permissions(), ec);
}

}  // namespace

int ReplaceHostFile(const std::string& host_path, std::span<const std::uint8_t> bytes,
                    const SyncFile& sync) {
  // A symbolic link at the path is replaced by the new file, never written through: a
  // door running as root must not write where a board's link points.
  const fs::path target(host_path);
  if (int e = CheckWritable(target); e != kOk) return e;
  fs::path temporary;
  int error = kOk;
  std::FILE* f = CreateTemporary(target, temporary, error);
  if (!f) return error;
  bool written = WriteAll(f, bytes, sync);
  written = std::fclose(f) == 0 && written;
  std::error_code ec;
  if (written) {
    KeepPermissions(target, temporary);
    fs::rename(temporary, target, ec);
    if (!ec) return kOk;
  }
  fs::remove(temporary, ec);
  return kDiskWriteError;
}

int ReplaceFile(const Dos& dos, std::string_view dos_path, std::span<const std::uint8_t> bytes) {
  ResolvedPath r = ResolvePath(dos, dos_path);
  if (r.error != kOk) return r.error;
  if (dos.replace_later) {
    dos.replace_later(r.host, bytes);
    return kOk;
  }
  return ReplaceHostFile(r.host, bytes, dos.sync_file);
}

}  // namespace dos
