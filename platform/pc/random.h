// The run-time library's pseudo-random generator: a 32-bit linear congruential sequence,
// seeded from the clock.
#pragma once

#include <cstdint>

#include "platform/dos/clock.h"

namespace pc {

class Random {
 public:
  // Seeds from the time of day, hundredths included, as the run-time library does.
  void Randomize(const dos::DateTime& now);
  void Seed(std::uint32_t seed) { seed_ = seed; }
  // A uniform integer in 0..bound-1 (0 when bound is 0).
  std::uint32_t Next(std::uint32_t bound);
  std::uint32_t seed() const { return seed_; }

 private:
  std::uint32_t seed_ = 0;
};

}  // namespace pc
