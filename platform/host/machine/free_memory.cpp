#include "platform/host/machine/free_memory.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace host {
namespace {

// MemAvailable is the file's third line: its start holds it, and a small buffer keeps the
// read in the stack pages the caller already uses.
constexpr std::size_t kMeminfoBytes = 1024;
constexpr std::int64_t kFigureKeptMs = 1000;

}  // namespace

std::optional<std::uint32_t> ParseMemAvailableKb(std::string_view meminfo) {
  static constexpr std::string_view kKey = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::uint64_t kb = 0;
    bool digits = false;
    for (char c : line.substr(kKey.size())) {
      if (c >= '0' && c <= '9') {
        kb = kb * 10 + (c - '0');
        digits = true;
        if (kb > 0xFFFFFFFFull) kb = 0xFFFFFFFFull;  // more than 4 TB shows as the most
      } else if (digits) {
        break;
      }
    }
    if (!digits) return std::nullopt;
    return static_cast<std::uint32_t>(kb);
  }
  return std::nullopt;
}

namespace {

// One read of the file's start (MemAvailable is near its top), with no stream library
// behind it.
std::uint32_t ReadFreeMemoryKb() {
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[kMeminfoBytes];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n <= 0) return 0;
  return ParseMemAvailableKb(std::string_view(buf, static_cast<std::size_t>(n))).value_or(0);
}

}  // namespace

// The status bar is drawn several times in a row (start-up, then the first clear): a
// figure read within the last second is still the figure.
std::uint32_t HostFreeMemoryKb() {
  static std::int64_t read_at_ms = -kFigureKeptMs;
  static std::uint32_t kb = 0;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::int64_t now_ms = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  if (now_ms - read_at_ms >= kFigureKeptMs) {
    kb = ReadFreeMemoryKb();
    read_at_ms = now_ms;
  }
  return kb;
}

}  // namespace host
