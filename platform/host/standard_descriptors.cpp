#include "platform/host/standard_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace host {
namespace {

bool closed_at_start[STDERR_FILENO + 1] = {};
std::optional<std::vector<int>> inherited;  // sorted; none until noted

// Without /proc the numbers a board hands down are small: the first 1024 are looked at.
constexpr int kProbedWithoutProc = 1024;

std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  if (DIR* dir = opendir("/proc/self/fd")) {
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
      const int fd = std::atoi(entry->d_name);
      if (fd != own) fds.push_back(fd);
    }
    closedir(dir);
  } else {
    for (int fd = 0; fd < kProbedWithoutProc; ++fd)
      if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

}  // namespace

void NoteInheritedDescriptors() {
  inherited = OpenDescriptors();
}

void KeepStandardDescriptorsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    closed_at_start[fd] = true;
    // open() takes the lowest free number, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

bool ClosedAtStart(int fd) {
  if (fd >= STDIN_FILENO && fd <= STDERR_FILENO && closed_at_start[fd]) return true;
  return inherited && !std::binary_search(inherited->begin(), inherited->end(), fd);
}

}  // namespace host
