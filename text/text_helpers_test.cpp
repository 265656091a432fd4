/*
 * Pins the exact results of the text, number and clock helpers, above all for odd input, since
 * they report no errors and callers see only the returned value. Most tests walk a table of inputs
 * and expected outputs and print the input when a row fails. The SecondsBetween tests share one
 * remembered answer per thread, so there the order of the rows matters too: a row can be answered
 * from the one before it.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(StripTrailingBackslash, RemovesOnlyOneBackslash) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\BBS\\", "C:\\BBS"},
      {"C:\\BBS", "C:\\BBS"},
      {"C:\\BBS\\\\", "C:\\BBS\\"},
      {"\\", ""},
      {"", ""},
      {"\\X", "\\X"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripTrailingBackslash(c.in), c.out) << c.in;
}

TEST(ContainsChar, FindsAnyPosition) {
  EXPECT_TRUE(ContainsChar("abc", 'a'));
  EXPECT_TRUE(ContainsChar("abc", 'c'));
  EXPECT_FALSE(ContainsChar("abc", 'A'));
  EXPECT_FALSE(ContainsChar("", 'a'));
  // The explicit length of 3 keeps the bytes after the zero; built from a plain literal the text
  // would end at "a".
  EXPECT_TRUE(ContainsChar(Str(std::string_view("a\0b", 3)), '\0'));
  EXPECT_TRUE(ContainsChar("x\xfe", '\xfe'));
}

TEST(UpperCase, TurnsOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("quick Mode 12!"), "QUICK MODE 12!");
  // Code page 437 letters (0x84 a-umlaut) and bytes next to a..z stay as they are.
  EXPECT_EQ(UpperCase("\x84`{z"), "\x84`{Z");
  EXPECT_EQ(UpperCase(""), "");
}

// A width of 0 or less counts as 0 and empties the text, with or without padding.
TEST(FitText, CutsAndPadsToWidth) {
  struct Case {
    const char* in;
    std::int16_t width;
    bool pad;
    const char* out;
  } cases[] = {
      {"ABCDEF", 3, false, "ABC"}, {"ABCDEF", 3, true, "ABC"}, {"AB", 5, true, "AB   "},
      {"AB", 5, false, "AB"},      {"ABC", 3, true, "ABC"},    {"ABC", 0, true, ""},
      {"ABC", 0, false, ""},       {"ABC", -4, true, ""},      {"", 2, true, "  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitText(c.in, c.width, c.pad), c.out) << c.in << " " << c.width << " " << c.pad;
  }
}

TEST(FitText, PaddingStopsAtCapacity) {
  // 299 blanks are asked for, but the result stops at the 255 bytes a Str can hold.
  EXPECT_EQ(FitText("A", 300, true).size(), 255u);
  EXPECT_EQ(FitText("A", 300, false), "A");
}

// Word 0 equals word 1, because the loop that skips words runs only from the second on. For three
// spaces the first scan stops at position 3, the last character, and returns that space; asking
// for word 2 moves past the end and gives an empty text. Only a space separates, so a tab stays
// inside its word.
TEST(ExtractWord, SpacesSeparateWords) {
  struct Case {
    const char* in;
    // An int, so that a failing row prints the number; a std::uint8_t would be streamed as a
    // character.
    int n;
    const char* out;
  } cases[] = {
      {"  A  B C", 0, "A"},
      {"  A  B C", 1, "A"},
      {"  A  B C", 2, "B"},
      {"  A  B C", 3, "C"},
      {"  A  B C", 4, ""},
      {"  A  B C", 255, ""},
      {"   ", 1, " "},
      {"   ", 2, ""},
      {" ", 1, " "},
      {"", 1, ""},
      {"", 3, ""},
      {"one\ttwo three", 1, "one\ttwo"},
      {"10:00 OFFHOOK", 2, "OFFHOOK"},
      {"word ", 2, ""},
      {"abc", 1, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractWord(c.in, static_cast<std::uint8_t>(c.n)), c.out)
        << "'" << c.in << "' word " << c.n;
  }
}

// The value is first read within 32 bits, then its low 16 bits are taken as signed. So 70000 gives
// 70000 - 65536 = 4464, and 2147483647 (7FFFFFFFh) gives FFFFh, which is -1. One more passes the
// decimal limit and gives 0, while hexadecimal may go up to $FFFFFFFF. Leading spaces are skipped,
// but a space after the digits or the sign makes the whole text invalid.
TEST(StrToInt, ReadsDecimalAndHexOrGivesZero) {
  struct Case {
    const char* in;
    int out;
  } cases[] = {
      {"12", 12},
      {"   12", 12},
      {"12 ", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-5", -5},
      {"+5", 5},
      {"70000", 4464},
      {"65535", -1},
      {"32768", -32768},
      {"-32768", -32768},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},
      {"$1G", 0},
      {"2147483647", -1},
      {"2147483648", 0},
      {"-2147483647", 1},
      {"-70000", -4464},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"0000000000000012", 12},
      {"1 2", 0},
      {"\t12", 0},
      {"- 5", 0},
      {"1.5", 0},
      {"12a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.in), c.out) << "'" << c.in << "'";
}

// The width is a minimum: a longer number is kept whole, and a negative width adds nothing.
TEST(IntToStr, RightAlignsInWidth) {
  EXPECT_EQ(IntToStr(42, 0), "42");
  EXPECT_EQ(IntToStr(42, 5), "   42");
  EXPECT_EQ(IntToStr(-42, 5), "  -42");
  EXPECT_EQ(IntToStr(-32768, 2), "-32768");
  EXPECT_EQ(IntToStr(7, -3), "7");
  EXPECT_EQ(IntToStr(0, 1), "0");
}

TEST(LongToStr, RightAlignsInWidth) {
  EXPECT_EQ(LongToStr(2147483647, 0), "2147483647");
  // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(LongToStr(-2147483647 - 1, 12), " -2147483648");
  EXPECT_EQ(LongToStr(100000, 8), "  100000");
  EXPECT_EQ(LongToStr(5, 300).size(), 255u);
}

TEST(ZeroPad2, PadsOneDigit) {
  EXPECT_EQ(ZeroPad2(0), "00");
  EXPECT_EQ(ZeroPad2(7), "07");
  EXPECT_EQ(ZeroPad2(12), "12");
  EXPECT_EQ(ZeroPad2(123), "123");
  EXPECT_EQ(ZeroPad2(65535), "65535");
}

// Halves move away from zero. Just below a half, adding 0.5 and truncating would give 1, so the
// fraction itself is compared. 4503599627370495.5 lies under 2^52 and its half is still exact, so
// it rounds up; from 2^52 on a double is already whole and is returned unchanged.
TEST(RealToStr, RoundsToWholeNumber) {
  struct Case {
    double in;
    std::int16_t width;
    const char* out;
  } cases[] = {
      {0.0, 0, "0"},
      {2.5, 0, "3"},
      {3.5, 0, "4"},
      {-2.5, 0, "-3"},
      {2.49, 0, "2"},
      {-0.4, 0, "0"},
      {1234.6, 7, "   1235"},
      {-7.0, 4, "  -7"},
      {640.0, 0, "640"},
      {1e15, 0, "1000000000000000"},
      {0.5, 0, "1"},
      {-0.5, 0, "-1"},
      {0.49999999999999994, 0, "0"},  // the largest double below a half
      {4503599627370495.5, 0, "4503599627370496"},
      {4503599627370497.0, 0, "4503599627370497"},
      {-1e20, 0, "-100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToStr(c.in, c.width), c.out) << c.in;
  // 1e300 has 301 digits: they fit the formatting buffer, and the text is then cut to 255.
  EXPECT_EQ(RealToStr(1e300, 0).size(), 255u);
}

// The count is of minute steps times 60, and the seconds of `from` are replaced by those of `to`
// before it starts. That is why 12:00:10 to 12:00:50 gives 0, and 23:59:10 to 00:01:00 takes two
// steps, 120. Non-digits read as 0, so "xx:yy" steps first to 00:01 and needs all 1440 steps to
// reach 00:00. Minutes of 75 become 76, pass 59 and roll over to 11:00 in one step.
TEST(SecondsBetween, CountsClockMinuteChanges) {
  struct Case {
    const char* from;
    const char* to;
    std::int32_t out;
  } cases[] = {
      {"12:00:00", "12:00:00", 0},
      {"12:00:10", "12:00:50", 0},
      {"12:00:59", "12:01:00", 60},
      {"12:00:00", "13:30:00", 5400},
      {"23:59:10", "00:01:00", 120},
      {"10:00:00", "09:59:00", 86340},
      {"00:00:00", "23:59:59", 86340},
      {"23:00:00", "00:00:00", 3600},
      {"xx:yy:00", "00:01:00", 60},
      {"xx:yy:00", "00:00:00", 86400},
      {"10:75:00", "11:00:00", 60},
      // The separators of `to` are used after the first step.
      {"10.00.00", "10:01:00", 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsBetween(c.from, c.to), c.out) << c.from << " -> " << c.to;
  }
}

// Asked again and again as a door asks it: each pair gets its own answer, whatever the
// pair before it was.
TEST(SecondsBetween, EachAskGetsItsOwnPairsAnswer) {
  // The rows repeat a pair, then change only `to`, then only `from`, so a remembered answer must
  // match on both. The short `to` near the end leaves the largest value remembered, which must not
  // leak into the last row.
  struct Case {
    const char* from;
    const char* to;
    std::int32_t out;
  } cases[] = {
      {"12:00:00", "13:30:00", 5400},      {"12:00:00", "13:30:00", 5400},
      {"12:00:00", "13:31:00", 5460},      {"12:30:00", "13:31:00", 3660},
      {"12:30:00", "13:31:00", 3660},      {"12:00:00", "13:30:00", 5400},
      {"12:00:00", "12:00:0", 2147483647}, {"12:00:00", "13:30:00", 5400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsBetween(c.from, c.to), c.out) << c.from << " -> " << c.to;
  }
}

// The stepping writes two digits per field and goes from 23:59 to 00:00, so it can never equal
// 24:00, 12:60 or " 9:05". Starting at hour 25 the wrap at 23 is never met and the hours only
// climb. Such walks end after 1440 steps.
TEST(SecondsBetween, WrongLengthOrUnreachableGivesLargest) {
  constexpr std::int32_t kNever = 2147483647;
  const char* cases[][2] = {
      {"12:00:0", "12:00:00"},  {"12:00:00", "12:00:0"},  {"", ""},
      {"12:00:00", "24:00:00"}, {"12:00:00", "12:60:00"}, {"12:00:00", "99:99:59"},
      {"12:00:00", " 9:05:00"}, {"12:00:00", "ab:cd:ef"}, {"25:00:00", "10:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsBetween(c[0], c[1]), kNever) << c[0] << c[1];
}

TEST(ClockFormats, FixedWidthFields) {
  DateTime t{1998, 3, 5, 7, 4, 9, 99};
  EXPECT_EQ(TimeStr(t), "07:04:09");
  EXPECT_EQ(TimeHM(t), "07:04");
  EXPECT_EQ(DateStr(t), "03-05-98");
  EXPECT_EQ(DateStr({2001, 1, 1, 0, 0, 0, 0}), "01-01-01");
  EXPECT_EQ(DateStr({2000, 12, 31, 23, 59, 59, 99}), "12-31-00");
  EXPECT_EQ(DateStr({1999, 12, 31, 0, 0, 0, 0}), "12-31-99");
  // Only the last two digits of the year are shown, so 2100 gives 00 and the date stays 8
  // characters long.
  EXPECT_EQ(DateStr({2100, 2, 3, 0, 0, 0, 0}), "02-03-00");
  EXPECT_EQ(TimeStr({2026, 1, 1, 23, 59, 59, 99}), "23:59:59");
}

}  // namespace
}  // namespace text
