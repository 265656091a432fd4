// fsync(2) of a board file written whole, before it takes the old one's place.
#include "platform/host/file_sync.h"

#include <unistd.h>

#include <cerrno>

namespace host {

bool SyncFileToDisk(std::FILE* file) {
  int fd = fileno(file);
  if (fd < 0) return false;
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == EROFS;  // a file that takes no sync: nothing to put
  }
  return true;
}

}  // namespace host
