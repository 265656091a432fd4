/*
 * Reads two host clocks: the wall clock for the date and time, and the monotonic one for elapsed
 * milliseconds, which setting the wall clock does not disturb.
 */
#include "platform/host/clock_host.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>

namespace host {
namespace {

double MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Taken while the program is loaded, before main runs.
const double process_start_ms = MonotonicNowMs();

}  // namespace

double ProcessMonotonicMs() {
  return MonotonicNowMs() - process_start_ms;
}

HostClock::HostClock() : start_ms_(MonotonicNowMs()) {}

dos::DateTime HostClock::Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  dos::DateTime t;
  // The C library counts years from 1900 and months from 0.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // Cut, not rounded: 987654 microseconds give 98, so the value stays within 0 to 99.
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

void HostClock::DelayMs(std::uint32_t ms) {
  if (before_sleep_) before_sleep_();
  timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // A signal cuts the sleep short and leaves the remaining time in `req`, so the loop sleeps only
  // the rest.
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

double HostClock::MonotonicMs() {
  return MonotonicNowMs() - start_ms_;
}

}  // namespace host
