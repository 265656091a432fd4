// The clock the door sees: DOS local time with hundredths, the date, and delays. The host
// binding reads the real clock; tests use FakeClock, whose delays advance virtual time.
#pragma once

#include <cstdint>

namespace dos {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  virtual void DelayMs(std::uint32_t ms) = 0;
  // Milliseconds on a monotonic clock since some fixed point; only differences count.
  virtual double MonotonicMs() = 0;
};

}  // namespace dos
