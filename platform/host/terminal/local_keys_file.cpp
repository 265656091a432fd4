/*
 * Feeds the keyboard from a file or pipe: Drain moves whatever can be read into pending_, and
 * NextByte hands it out a byte at a time.
 */
#include "platform/host/terminal/local_keys_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

std::unique_ptr<LocalKeysFile> LocalKeysFile::Open(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = path + " does not open: " + std::strerror(errno);
    return nullptr;
  }
  bool pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  // Without O_NONBLOCK, Drain would hang on an empty pipe, whose write end is held open here.
  int fd = open(path.c_str(), (pipe ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + " does not open: " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<LocalKeysFile>(new LocalKeysFile(fd, pipe));
}

LocalKeysFile::~LocalKeysFile() {
  close(fd_);
}

void LocalKeysFile::Drain() {
  unsigned char buf[256];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file, an empty pipe and an error all stop here; a plain file keeps its position, so
    // bytes appended later are still found.
    if (n <= 0) return;
    pending_.insert(pending_.end(), buf, buf + n);
  }
}

void LocalKeysFile::NoteQuiet() {
  next_look_ = std::chrono::steady_clock::now() + kPipeLookEvery;
}

std::optional<std::uint8_t> LocalKeysFile::NextByte() {
  if (pending_.empty()) {
    if (!pipe_) {
      Drain();
    } else if (auto now = std::chrono::steady_clock::now(); now >= next_look_) {
      Drain();
      // Only an empty look starts the pause; after a look that found bytes, the next may follow at
      // once.
      if (pending_.empty()) next_look_ = now + kPipeLookEvery;
    }
  }
  if (pending_.empty()) return std::nullopt;
  std::uint8_t b = pending_.front();
  pending_.pop_front();
  return b;
}

}  // namespace host
