// The clock the door sees: DOS local time with hundredths, the date, and delays. The host
// binding reads the real clock; tests use FakeClock, whose delays advance virtual time.
#pragma once

#include <cstdint>

#include "text/date_time.h"

namespace dos {

using DateTime = text::DateTime;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  virtual void DelayMs(std::uint32_t ms) = 0;
  // Milliseconds on a monotonic clock since some fixed point; only differences count.
  virtual double MonotonicMs() = 0;
};

}  // namespace dos
