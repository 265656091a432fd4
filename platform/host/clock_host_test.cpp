#include "platform/host/clock_host.h"

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace host
