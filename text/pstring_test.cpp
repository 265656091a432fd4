/*
 * These tests pin the cut at capacity, 1-based positions and unsigned ordering of PString.
 */
#include "text/pstring.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(PString, CutsSilentlyAtCapacity) {
  PString<5> s = "abcdefgh";
  EXPECT_EQ(s, "abcde");
  s = Str("xy") + "zzzzzz";
  EXPECT_EQ(s, "xyzzz");
  s += "more";
  EXPECT_EQ(s.size(), 5u);
  // Unclamped, 300 would wrap to 44 in the length byte.
  Str big = Str::Repeat('a', 300);
  EXPECT_EQ(big.size(), 255u);
  big += 'b';
  EXPECT_EQ(big.back(), 'a');
}

TEST(PString, CopyAndDeleteCountFromOne) {
  Str s = "hello world";
  EXPECT_EQ(s.Copy(7, 5), "world");
  EXPECT_EQ(s.Copy(7, 99), "world");
  EXPECT_EQ(s.Copy(12, 1), "");
  s.Delete(1, 6);
  EXPECT_EQ(s, "world");
  // One character is left from position 5, so the count of 10 shrinks to 1.
  s.Delete(5, 10);
  EXPECT_EQ(s, "worl");
  s.Delete(9, 1);
  EXPECT_EQ(s, "worl");
}

TEST(PString, ComparesBytesAsUnsigned) {
  EXPECT_LT(Str(" "), Str("  "));
  EXPECT_LT(Str("\x1f"), Str(" "));
  // D7h counts as 215, above 'z' at 122.
  EXPECT_GT(Str("\xd7"), Str("z"));
  EXPECT_EQ(Str(""), Str());
  EXPECT_EQ(Str("a")[5], 0);
}

}  // namespace
}  // namespace text
