// Pure text, number and time-format helpers used everywhere in the kit. None reports
// errors: bad input gives a defined result (0, an empty text, or the largest 32-bit value).
#pragma once

#include <cstdint>

#include "text/date_time.h"
#include "text/pstring.h"

namespace text {

Str StripTrailingBackslash(const Str& s);
bool ContainsChar(const Str& s, char c);
Str UpperCase(const Str& s);
Str FitText(const Str& s, std::int16_t width, bool pad);
Str ExtractWord(const Str& s, std::uint8_t n);
std::int16_t StrToInt(const Str& s);
Str IntToStr(std::int16_t value, std::int16_t width);
Str LongToStr(std::int32_t value, std::int16_t width);
Str ZeroPad2(std::uint16_t value);
Str RealToStr(double value, std::int16_t width);
std::int32_t SecondsBetween(const Str& from, const Str& to);
// The clock formats take the time read once by the caller (Machine::Now()).
Str TimeStr(const DateTime& now);  // HH:MM:SS
Str DateStr(const DateTime& now);  // MM-DD-YY
Str TimeHM(const DateTime& now);   // HH:MM

}  // namespace text
