/*
 * The wall time is computed on demand: the milliseconds advanced since the last Set are added to
 * the time of day given there, and whole days are carried into the date.
 */
#include "platform/testing/fake_clock.h"

namespace dos {
namespace {

constexpr std::uint64_t kDayMs = 24ull * 60 * 60 * 1000;

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

void FakeClock::Set(const DateTime& t) {
  start_ = t;
  start_ms_of_day_ = ((static_cast<std::uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 +
                     t.hundredths * 10;
  // Now subtracts this mark, so time that passed before Set is not counted twice, while
  // elapsed_ms_ runs on for MonotonicMs.
  set_at_ms_ = elapsed_ms_;
}

DateTime FakeClock::Now() {
  std::uint64_t total = start_ms_of_day_ + (elapsed_ms_ - set_at_ms_);
  DateTime t = start_;
  std::uint64_t days = total / kDayMs;
  std::uint64_t ms = total % kDayMs;
  // Stepping day by day applies each month's own length.
  for (std::uint64_t d = 0; d < days; ++d) {
    if (++t.day > DaysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms / 10 % 100);
  return t;
}

}  // namespace dos
