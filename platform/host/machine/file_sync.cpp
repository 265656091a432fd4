// fsync(2) of a board file written whole: before it takes the old one's place, or at the
// end of the run.
#include "platform/host/machine/file_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/replace_file.h"

namespace host {
namespace {

bool SyncDescriptor(int fd) {
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == EROFS;  // a file that takes no sync: nothing to put
  }
  return true;
}

// The directory that holds the open file, from the host's own record of its name (for a
// file handed over without its path).
std::string DirectoryOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return "";
  std::string name(path, static_cast<std::size_t>(n));
  std::string::size_type slash = name.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The directory of the host file `path`, where the temporary that replaces it is written:
// known from the path itself, no look-up needed. The door never changes its working
// directory, so a relative one names the same directory at the end of the run.
std::string DirectoryOfPath(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool SyncFileToDisk(std::FILE* file) {
  int fd = fileno(file);
  if (fd < 0) return false;
  return SyncDescriptor(fd);
}

DeferredSync::~DeferredSync() {
  for (int fd : files_) close(fd);
}

bool DeferredSync::Note(std::FILE* file) {
  return NoteIn(file, "");
}

bool DeferredSync::NoteIn(std::FILE* file, std::string dir) {
  int fd = fileno(file);
  int kept = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return SyncFileToDisk(file);
  files_.push_back(kept);
  if (dir.empty()) dir = DirectoryOf(kept);
  if (!dir.empty() &&
      std::find(directories_.begin(), directories_.end(), dir) == directories_.end())
    directories_.push_back(dir);
  return true;
}

void DeferredSync::Queue(const std::string& path, std::span<const std::uint8_t> bytes) {
  queued_.push_back({path, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

// A file queued again right after (nothing else queued between) is written once, with its
// last content: nobody could have read the earlier one, and a kill between two writes
// still leaves the files as they stood at some moment of the run.
void DeferredSync::WriteQueued() {
  std::vector<Queued> queued = std::move(queued_);
  queued_.clear();
  for (std::size_t i = 0; i < queued.size(); ++i) {
    const Queued& q = queued[i];
    if (i + 1 < queued.size() && queued[i + 1].path == q.path) continue;
    const std::string dir = DirectoryOfPath(q.path);
    dos::ReplaceHostFile(q.path, q.bytes, [&](std::FILE* file) { return NoteIn(file, dir); });
  }
}

// A file replaced again since (no name left) has nothing the board will read.
bool DeferredSync::SyncAll() {
  WriteQueued();
  bool all = true;
  for (int fd : files_) {
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_nlink > 0) all = SyncDescriptor(fd) && all;
    close(fd);
  }
  files_.clear();
  for (const std::string& dir : directories_) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    all = SyncDescriptor(fd) && all;
    close(fd);
  }
  directories_.clear();
  return all;
}

}  // namespace host
