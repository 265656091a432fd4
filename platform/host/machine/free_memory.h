// The memory available on the host, in kilobytes: MemAvailable of /proc/meminfo.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

std::optional<std::uint32_t> ParseMemAvailableKb(std::string_view meminfo);
// 0 when the host does not say.
std::uint32_t HostFreeMemoryKb();

}  // namespace host
