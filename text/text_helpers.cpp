#include "text/text_helpers.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace text {
namespace {

// Puts spaces in front of `s` until it is `width` long; a width of 0 or less fills nothing.
Str RightAlign(std::string_view s, std::int16_t width) {
  Str r;
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    r = Str::Repeat(' ', static_cast<std::size_t>(width) - s.size());
  }
  r += s;
  return r;
}

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of `s` from position `pos` (0-based) to its end as a 32-bit magnitude in
// `base`; false when a character is no digit, there is none, or the value passes `limit`.
bool ReadDigits(std::string_view s, std::size_t pos, int base, std::uint64_t limit,
                std::uint64_t& value) {
  if (pos >= s.size()) return false;
  value = 0;
  for (; pos < s.size(); ++pos) {
    int d = HexDigit(static_cast<unsigned char>(s[pos]));
    if (d < 0 || d >= base) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (value > limit) return false;
  }
  return true;
}

// A full day of clock minutes: from any time the stepping can show, every other such
// time is met within this many steps.
constexpr int kMinutesPerDay = 24 * 60;

}  // namespace

Str StripTrailingBackslash(const Str& s) {
  Str r = s;
  if (r.back() == '\\') r.pop_back();
  return r;
}

bool ContainsChar(const Str& s, char c) {
  return s.Contains(c);
}

Str UpperCase(const Str& s) {
  Str r = s;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] >= 'a' && r[i] <= 'z') r.Set(i, static_cast<char>(r[i] - 'a' + 'A'));
  }
  return r;
}

Str FitText(const Str& s, std::int16_t width, bool pad) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  Str r = s;
  if (r.size() > w) {
    r.Truncate(w);
  } else if (pad) {
    r += Str::Repeat(' ', w - r.size());
  }
  return r;
}

Str ExtractWord(const Str& s, std::uint8_t n) {
  const std::size_t len = s.size();
  std::size_t pos = 1;
  // The scan for the first word stops on the last character even if it is a space.
  while (pos < len && s.At1(pos) == ' ') ++pos;
  for (int i = 1; i < n; ++i) {
    while (pos <= len && s.At1(pos) != ' ') ++pos;
    while (pos <= len && s.At1(pos) == ' ') ++pos;
  }
  if (pos > len) return Str();
  // The character at the position is always taken, so a text of spaces gives one space.
  std::size_t end = pos + 1;
  while (end <= len && s.At1(end) != ' ') ++end;
  return s.Copy(pos, end - pos);
}

std::int16_t StrToInt(const Str& s) {
  std::string_view v = s.view();
  std::size_t pos = 0;
  while (pos < v.size() && v[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < v.size() && (v[pos] == '+' || v[pos] == '-')) negative = v[pos++] == '-';
  std::uint64_t magnitude = 0;
  std::uint32_t value = 0;
  if (pos < v.size() && v[pos] == '$') {
    // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
    if (!ReadDigits(v, pos + 1, 16, 0xFFFFFFFFull, magnitude)) return 0;
    value = static_cast<std::uint32_t>(magnitude);
  } else {
    std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (!ReadDigits(v, pos, 10, limit, magnitude)) return 0;
    value = static_cast<std::uint32_t>(magnitude);
  }
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

Str IntToStr(std::int16_t value, std::int16_t width) {
  return LongToStr(value, width);
}

Str LongToStr(std::int32_t value, std::int16_t width) {
  return RightAlign(std::to_string(value), width);
}

Str ZeroPad2(std::uint16_t value) {
  std::string s = std::to_string(value);
  if (s.size() == 1) s.insert(s.begin(), '0');
  return Str(s);
}

namespace {

// std::round without the maths library (the door does not map it for this one call):
// from 2^52 on every double is whole, and below that the part after the point is exact.
double RoundHalfAway(double value) {
  constexpr double kAllWhole = 4503599627370496.0;  // 2^52
  if (!(std::fabs(value) < kAllWhole)) return value;
  double whole = static_cast<double>(static_cast<std::int64_t>(value));  // toward zero
  double rest = value - whole;
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

}  // namespace

Str RealToStr(double value, std::int16_t width) {
  if (std::isnan(value)) return RightAlign("NAN", width);
  if (std::isinf(value)) return RightAlign(value < 0 ? "-INF" : "INF", width);
  // Halves round away from zero; a value that rounds to zero shows no sign.
  double rounded = RoundHalfAway(value);
  if (rounded == 0) rounded = 0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", rounded);
  return RightAlign(buf, width);
}

namespace {

// The count walks the clock a minute at a time, and a door asks it at every key with the
// same start and, within a second, the same end: the last answer is kept.
struct LastSeconds {
  Str from, to;
  std::int32_t seconds = -1;
};
thread_local LastSeconds last_seconds;

std::int32_t CountSecondsBetween(const Str& from, const Str& to);

}  // namespace

std::int32_t SecondsBetween(const Str& from, const Str& to) {
  LastSeconds& last = last_seconds;
  if (last.seconds >= 0 && last.from == from && last.to == to) return last.seconds;
  std::int32_t seconds = CountSecondsBetween(from, to);
  last = {from, to, seconds};
  return seconds;
}

namespace {

std::int32_t CountSecondsBetween(const Str& from, const Str& to) {
  constexpr std::int32_t kNever = 2147483647;
  if (from.size() != 8 || to.size() != 8) return kNever;
  Str cursor = from.Copy(1, 6) + to.Copy(7, 2);
  std::int32_t count = 0;
  while (cursor != to) {
    // A `to` the clock never shows (hours above 23, minutes above 59, not digits), or a
    // `from` whose hours already passed 23, is never met: it counts as never reached.
    if (count == kMinutesPerDay) return kNever;
    int hours = StrToInt(cursor.Copy(1, 2));
    int minutes = StrToInt(cursor.Copy(4, 2)) + 1;
    ++count;
    if (hours == 23 && minutes > 59) {
      hours = 0;
      minutes = 0;
    }
    if (minutes > 59) {
      minutes = 0;
      ++hours;
    }
    cursor = ZeroPad2(static_cast<std::uint16_t>(hours)) + static_cast<char>(to.At1(3)) +
             ZeroPad2(static_cast<std::uint16_t>(minutes)) + to.Copy(6, 3);
  }
  return count * 60;
}

}  // namespace

Str TimeStr(const DateTime& now) {
  return TimeHM(now) + ":" + ZeroPad2(static_cast<std::uint16_t>(now.second));
}

Str DateStr(const DateTime& now) {
  // Two digits of the year: year - 1900 before 2000, year - 2000 from then on (and the
  // same two digits past 2099, so the text stays 8 characters long).
  int yy = (now.year % 100 + 100) % 100;
  return ZeroPad2(static_cast<std::uint16_t>(now.month)) + "-" +
         ZeroPad2(static_cast<std::uint16_t>(now.day)) + "-" +
         ZeroPad2(static_cast<std::uint16_t>(yy));
}

Str TimeHM(const DateTime& now) {
  return ZeroPad2(static_cast<std::uint16_t>(now.hour)) + ":" +
         ZeroPad2(static_cast<std::uint16_t>(now.minute));
}

}  // namespace text
