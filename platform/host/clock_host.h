// The host's clock: local time (TZ rules apply) with hundredths, and delays as host sleeps.
#pragma once

#include <functional>

#include "platform/dos/clock.h"

namespace host {

// Milliseconds on the monotonic clock since the process started.
double ProcessMonotonicMs();

class HostClock : public dos::Clock {
 public:
  HostClock();
  dos::DateTime Now() override;
  void DelayMs(std::uint32_t ms) override;
  double MonotonicMs() override;
  // Runs before every delay sleeps (the local screen is brought up to date).
  void SetBeforeSleep(std::function<void()> before) { before_sleep_ = std::move(before); }

 private:
  double start_ms_;
  std::function<void()> before_sleep_;
};

}  // namespace host
