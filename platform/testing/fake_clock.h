// A clock for tests: time stands still until a delay or Advance moves it, at once. Set
// moves the wall clock (to just before midnight, say) while the monotonic clock keeps
// counting forward, as a real clock being set would.
#pragma once

#include <cstdint>

#include "platform/dos/clock.h"

namespace dos {

class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {2026, 12, 22, 12, 0, 0, 0}) { Set(start); }

  DateTime Now() override;
  void DelayMs(std::uint32_t ms) override { Advance(ms); }
  double MonotonicMs() override { return static_cast<double>(elapsed_ms_); }

  void Set(const DateTime& t);
  void Advance(std::uint64_t ms) { elapsed_ms_ += ms; }
  // Virtual milliseconds advanced since the clock was made.
  std::uint64_t elapsed_ms() const { return elapsed_ms_; }

 private:
  DateTime start_{};
  std::uint64_t start_ms_of_day_ = 0;
  std::uint64_t set_at_ms_ = 0;  // elapsed_ms_ when the wall clock was last set
  std::uint64_t elapsed_ms_ = 0;
};

}  // namespace dos
