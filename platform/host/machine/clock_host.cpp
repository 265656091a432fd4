#include "platform/host/machine/clock_host.h"

#include <time.h>

#include <cerrno>
#include <utility>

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

const std::tm& LocalTimeCache::For(std::time_t secs) {
  if (!valid_ || secs != secs_) {
    localtime_r(&secs, &local_);
    secs_ = secs;
    valid_ = true;
  }
  return local_;
}

HostClock::HostClock() : start_ms_(MonotonicNowMs()) {}

dos::DateTime HostClock::Now() {
  // The wall clock through the call the monotonic one already uses (no other page of the C
  // library to fault in before the first screen).
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (before_zone_read_) std::exchange(before_zone_read_, nullptr)();
  const tm& local = local_.For(ts.tv_sec);
  dos::DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

// The delay counts from the call: the screen drawn before the sleep is part of it, so a
// tone of 150 ms lasts 150 ms however long the drawing took.
void HostClock::DelayMs(std::uint32_t ms) {
  double start_ms = MonotonicNowMs();
  if (before_sleep_) before_sleep_();
  double left_ms = ms - (MonotonicNowMs() - start_ms);
  if (left_ms <= 0) return;
  auto left_ns = static_cast<long long>(left_ms * 1e6);
  timespec req{static_cast<time_t>(left_ns / 1000000000LL),
               static_cast<long>(left_ns % 1000000000LL)};
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

double HostClock::MonotonicMs() {
  return MonotonicNowMs() - start_ms_;
}

}  // namespace host
