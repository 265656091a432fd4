// The host's clock: local time (TZ rules apply) with hundredths, and delays as host sleeps.
#pragma once

#include <ctime>
#include <functional>

#include "platform/dos/clock.h"

namespace host {

// Milliseconds on the monotonic clock since the process started.
double ProcessMonotonicMs();

// Local time by the second: the door asks the time many times a second (every key wait
// pass), and the zone rules need applying only when the second moves on.
class LocalTimeCache {
 public:
  const std::tm& For(std::time_t secs);

 private:
  std::time_t secs_ = 0;
  bool valid_ = false;
  std::tm local_{};
};

class HostClock : public dos::Clock {
 public:
  HostClock();
  dos::DateTime Now() override;
  void DelayMs(std::uint32_t ms) override;
  double MonotonicMs() override;
  // Runs before every delay sleeps (the local screen is brought up to date).
  void SetBeforeSleep(std::function<void()> before) { before_sleep_ = std::move(before); }
  // Runs once, before the first local time reads the zone rules from the disk: what the
  // door has written by then (the caller's first screen) need not wait for that read.
  void SetBeforeZoneRead(std::function<void()> before) { before_zone_read_ = std::move(before); }

 private:
  double start_ms_;
  LocalTimeCache local_;
  std::function<void()> before_sleep_;
  std::function<void()> before_zone_read_;
};

}  // namespace host
