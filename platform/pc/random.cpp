#include "platform/pc/random.h"

namespace pc {

void Random::Randomize(const dos::DateTime& now) {
  // CX:DX of the DOS time call: hours and minutes high, seconds and hundredths low.
  std::uint32_t high = (static_cast<std::uint32_t>(now.hour) << 8) | now.minute;
  std::uint32_t low = (static_cast<std::uint32_t>(now.second) << 8) | now.hundredths;
  seed_ = (high << 16) | low;
}

std::uint32_t Random::Next(std::uint32_t bound) {
  seed_ = seed_ * 134775813u + 1u;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * bound) >> 32);
}

}  // namespace pc
