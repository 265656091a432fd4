#include "platform/host/machine/clock_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

namespace host {
namespace {

double ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// A tone of a delay's length lasts that long however long the screen took to draw.
TEST(HostClock, DelayCountsFromTheCallWithTheDrawingBeforeTheSleep) {
  HostClock clock;
  int draws = 0;
  clock.SetBeforeSleep([&] {
    ++draws;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  });
  auto start = std::chrono::steady_clock::now();
  clock.DelayMs(100);
  double ms = ElapsedMs(start);
  EXPECT_EQ(draws, 1);
  EXPECT_GE(ms, 100);
  EXPECT_LT(ms, 150);  // not 160: the drawing was inside the delay
}

TEST(HostClock, DrawingLongerThanTheDelayEndsItAtOnce) {
  HostClock clock;
  std::chrono::steady_clock::time_point drawn;
  clock.SetBeforeSleep([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    drawn = std::chrono::steady_clock::now();
  });
  clock.DelayMs(10);
  EXPECT_LT(ElapsedMs(drawn), 5);  // no sleep of its own after the drawing
}

// The caller's first screen goes out before the zone rules are read: the hook runs at the
// first time asked, once, and the time it gives is the local time all the same.
TEST(HostClock, TheFirstTimeAskedRunsTheHookBeforeTheZoneRead) {
  HostClock clock;
  int runs = 0;
  clock.SetBeforeZoneRead([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  const std::time_t before = std::time(nullptr);
  const dos::DateTime first = clock.Now();
  EXPECT_EQ(runs, 1);
  clock.Now();
  clock.Now();
  EXPECT_EQ(runs, 1);
  const std::time_t after = std::time(nullptr);
  std::tm from{}, to{};
  localtime_r(&before, &from);
  localtime_r(&after, &to);
  EXPECT_TRUE(first.day == from.tm_mday || first.day == to.tm_mday);
  EXPECT_TRUE(first.hour == from.tm_hour || first.hour == to.tm_hour);
}

// The time kept for a second is that second's: the same second again, the next one, one
// across a change of the zone's offset and one back in time each read as the zone says.
TEST(LocalTimeCache, EachSecondReadsAsTheZoneSays) {
  const char* old_tz = getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const std::time_t summer = 1774746000;  // 2026-03-29 01:00:00 UTC: 02:00 becomes 03:00
  LocalTimeCache cache;
  for (std::time_t secs : {summer - 61, summer - 1, summer - 1, summer, summer + 59, summer - 1,
                           std::time_t{0}, std::time_t{0}, summer + 86400}) {
    std::tm want{};
    localtime_r(&secs, &want);
    const std::tm& got = cache.For(secs);
    EXPECT_EQ(got.tm_hour, want.tm_hour) << secs;
    EXPECT_EQ(got.tm_min, want.tm_min) << secs;
    EXPECT_EQ(got.tm_sec, want.tm_sec) << secs;
    EXPECT_EQ(got.tm_mday, want.tm_mday) << secs;
    EXPECT_EQ(got.tm_year, want.tm_year) << secs;
  }
  EXPECT_EQ(cache.For(summer - 1).tm_hour, 1);
  EXPECT_EQ(cache.For(summer).tm_hour, 3);
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace host
