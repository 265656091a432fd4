#include "platform/host/process/standard_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace host {
namespace {

bool closed_at_start[STDERR_FILENO + 1] = {};
std::optional<std::vector<int>> inherited;  // sorted; none until noted
// Descriptors from this number up were not looked at: any of them open is one the process
// was started with (see OpenBelow).
int looked_below = 0;

// Without /proc the numbers a board hands down are small: the first 1024 are looked at.
constexpr int kProbedWithoutProc = 1024;
// The first descriptors are looked at with poll(2) (a listing of /proc/self/fd costs a
// door's start several times as much). The door's own descriptors always take the lowest
// free number: while enough of the first ones are free, every descriptor the door opens
// lands among them, and one open above them can only be one it was given. A start with
// few inherited is told by the first 64 (a small array, a short kernel walk); a crowded
// one by the first 1024.
struct Look {
  int polled;
  int free_enough;
};
constexpr Look kFirstLook{64, 32};
constexpr Look kWideLook{1024, 256};

// The open descriptors below `count` (1024 at most), or nothing when poll(2) cannot say or
// fewer than `free_enough` of them are free.
std::optional<std::vector<int>> OpenBelow(int count, int free_enough) {
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  for (int fd = 0; fd < count; ++fd) fds[static_cast<std::size_t>(fd)] = {fd, 0, 0};
  if (poll(fds.data(), fds.size(), 0) < 0) return std::nullopt;
  std::vector<int> open;
  for (const pollfd& p : fds)
    if (!(p.revents & POLLNVAL)) open.push_back(p.fd);
  if (count - static_cast<int>(open.size()) < free_enough) return std::nullopt;
  return open;
}

// How many descriptors the process may have: none it opens is at or above the soft limit.
int DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kWideLook.polled;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kWideLook.polled));
}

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
  const int limit = DescriptorLimit();
  for (const Look& look : {kFirstLook, kWideLook}) {
    const int count = std::min(limit, look.polled);
    if (std::optional<std::vector<int>> open = OpenBelow(count, look.free_enough)) {
      inherited = std::move(open);
      looked_below = count;
      return;
    }
    if (count == limit) break;  // the wider look would see the same descriptors
  }
  inherited = OpenDescriptors();
  looked_below = -1;
}

namespace {

// Open when the descriptors were noted: that look answers for it.
bool NotedOpen(int fd) {
  return inherited && (looked_below < 0 || fd < looked_below) &&
         std::binary_search(inherited->begin(), inherited->end(), fd);
}

}  // namespace

void KeepStandardDescriptorsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (NotedOpen(fd) || fcntl(fd, F_GETFD) != -1) continue;
    closed_at_start[fd] = true;
    // open() takes the lowest free number, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

bool ClosedAtStart(int fd) {
  if (fd >= STDIN_FILENO && fd <= STDERR_FILENO && closed_at_start[fd]) return true;
  if (!inherited || (looked_below >= 0 && fd >= looked_below)) return false;
  return !std::binary_search(inherited->begin(), inherited->end(), fd);
}

}  // namespace host
