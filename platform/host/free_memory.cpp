#include "platform/host/free_memory.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

constexpr std::size_t kMeminfoBytes = 8192;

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

// One read of the whole file (a few hundred bytes; MemAvailable is near its top), with
// no stream library behind it.
std::uint32_t HostFreeMemoryKb() {
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[kMeminfoBytes];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n <= 0) return 0;
  return ParseMemAvailableKb(std::string_view(buf, static_cast<std::size_t>(n))).value_or(0);
}

}  // namespace host
