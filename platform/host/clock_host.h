// The host's clock: local time (TZ rules apply) with hundredths, and delays as host sleeps.
#pragma once

#include "platform/dos/clock.h"

namespace host {

class HostClock : public dos::Clock {
 public:
  HostClock();
  dos::DateTime Now() override;
  void DelayMs(std::uint32_t ms) override;
  double MonotonicMs() override;

 private:
  double start_ms_;
};

}  // namespace host
