/*
 * The tests move a FakeClock by hand and compare the wall time, which Set may change, with the
 * monotonic count, which it must leave alone. No real time passes, so the expected values are
 * exact.
 */
#include "platform/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <tuple>

namespace dos {
namespace {

auto Fields(const DateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths);
}

TEST(FakeClock, StandsStillUntilAdvanced) {
  FakeClock clock({2026, 5, 17, 9, 30, 15, 40});
  EXPECT_EQ(Fields(clock.Now()), Fields({2026, 5, 17, 9, 30, 15, 40}));
  EXPECT_EQ(Fields(clock.Now()), Fields({2026, 5, 17, 9, 30, 15, 40}));
  clock.DelayMs(1234);
  // 15.40 s plus 1.234 s is 16.634 s; the last 4 ms are cut, not rounded, which leaves 63
  // hundredths.
  EXPECT_EQ(Fields(clock.Now()), Fields({2026, 5, 17, 9, 30, 16, 63}));
  EXPECT_EQ(clock.MonotonicMs(), 1234.0);
  EXPECT_EQ(clock.elapsed_ms(), 1234u);
}

// The century years pin the leap rule: 2000 divides by 400 and has a February 29, 1900 does not.
// In the last case 9 of the 40 days reach December 31 and the other 31 reach January 31.
TEST(FakeClock, CrossesMidnightAndMonthAndYearEnds) {
  struct Case {
    DateTime start;
    std::uint64_t advance_ms;
    DateTime expected;
  } cases[] = {
      {{2026, 3, 10, 23, 59, 59, 50}, 500, {2026, 3, 11, 0, 0, 0, 0}},
      {{2026, 4, 30, 23, 59, 0, 0}, 60'000, {2026, 5, 1, 0, 0, 0, 0}},
      {{2026, 1, 31, 12, 0, 0, 0}, 86'400'000, {2026, 2, 1, 12, 0, 0, 0}},
      {{2026, 2, 28, 23, 0, 0, 0}, 3'600'000, {2026, 3, 1, 0, 0, 0, 0}},
      {{2024, 2, 28, 23, 0, 0, 0}, 3'600'000, {2024, 2, 29, 0, 0, 0, 0}},
      {{2000, 2, 28, 23, 0, 0, 0}, 3'600'000, {2000, 2, 29, 0, 0, 0, 0}},
      {{1900, 2, 28, 23, 0, 0, 0}, 3'600'000, {1900, 3, 1, 0, 0, 0, 0}},
      {{1999, 12, 31, 23, 59, 59, 99}, 10, {2000, 1, 1, 0, 0, 0, 0}},
      {{2026, 12, 22, 12, 0, 0, 0}, 40ull * 86'400'000, {2027, 1, 31, 12, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FakeClock clock(c.start);
    clock.Advance(c.advance_ms);
    EXPECT_EQ(Fields(clock.Now()), Fields(c.expected))
        << c.start.year << "-" << c.start.month << "-" << c.start.day << " +" << c.advance_ms;
  }
}

TEST(FakeClock, SettingTheTimeKeepsMonotonicTimeRunning) {
  FakeClock clock;
  clock.Advance(5000);
  clock.Set({2026, 6, 30, 23, 59, 58, 0});
  EXPECT_EQ(clock.MonotonicMs(), 5000.0);
  EXPECT_EQ(Fields(clock.Now()), Fields({2026, 6, 30, 23, 59, 58, 0}));
  clock.DelayMs(3000);
  EXPECT_EQ(clock.MonotonicMs(), 8000.0);
  // Two of the three seconds reach midnight, the third gives 00:00:01 on July 1.
  EXPECT_EQ(Fields(clock.Now()), Fields({2026, 7, 1, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace dos
