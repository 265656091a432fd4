// Board files opened without blocking; those opened to be read only when they are regular
// files.
#include "platform/host/machine/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

int OpenFlags(const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'w':  // a file the door writes: never through a symbolic link
      return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_NOFOLLOW;
    case 'a':
      return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | O_NOFOLLOW;
    default:
      return update ? O_RDWR : O_RDONLY;
  }
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& host, const char* mode) {
  const int fd = open(host.c_str(), OpenFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (mode[0] == 'r' && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    errno = ENXIO;
    return nullptr;
  }
  // A regular file never blocks; the stream reads and writes it as any other. (A file
  // opened only to be written may be a device such as /dev/null.) Of the flags F_SETFL
  // changes the open set only O_APPEND and O_NONBLOCK: what stays is known without asking.
  fcntl(fd, F_SETFL, OpenFlags(mode) & O_APPEND);
  std::FILE* file = fdopen(fd, mode);
  if (!file) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace host
