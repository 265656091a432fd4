/*
 * Checks bounded texts at their edges: full capacity, positions past the end, and bytes above 7Fh.
 * Literals enter through the implicit constructors, and results are mostly compared as text. The
 * last test adds leftover bytes in the storage, which must stay hidden behind the length.
 */
#include "text/pstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace text {
namespace {

TEST(PString, CutsSilentlyAtCapacity) {
  PString<5> s = "abcdefgh";
  EXPECT_EQ(s, "abcde");
  // The sum is a full-capacity Str of 8 bytes; the cut to 5 happens only on assignment.
  s = Str("xy") + "zzzzzz";
  EXPECT_EQ(s, "xyzzz");
  s += "more";
  EXPECT_EQ(s.size(), 5u);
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
  s.Delete(5, 10);
  EXPECT_EQ(s, "worl");
  s.Delete(9, 1);
  EXPECT_EQ(s, "worl");
}

TEST(PString, ComparesBytesAsUnsigned) {
  EXPECT_LT(Str(" "), Str("  "));
  EXPECT_LT(Str("\x1f"), Str(" "));
  // As a signed char D7h is negative and would sort below 'z'.
  EXPECT_GT(Str("\xd7"), Str("z"));
  EXPECT_EQ(Str(""), Str());
  EXPECT_EQ(Str("a")[5], 0);
}

// The storage past the length is never written on construction or copy; what a text
// gives back past its length is 0 all the same, whatever that storage holds.
TEST(PString, ReadsNothingPastItsLengthWhateverItsStorageHolds) {
  alignas(Str) unsigned char storage[sizeof(Str)];
  std::memset(storage, 0xAA, sizeof storage);
  Str* fresh = new (storage) Str();
  EXPECT_TRUE(fresh->empty());
  EXPECT_EQ(fresh->view(), "");
  EXPECT_EQ((*fresh)[0], 0);
  fresh->push_back('q');
  EXPECT_EQ(*fresh, "q");
  EXPECT_EQ(fresh->At1(2), 0);

  Str s = "abcdef";
  s.Truncate(2);
  Str copy = s;
  copy.push_back('x');
  EXPECT_EQ(copy, "abx");
  EXPECT_EQ(copy[3], 0);
  Str longer = "a longer text";
  // Only two bytes are overwritten, so the old third byte is still stored when longer[2] is read.
  longer = s;
  EXPECT_EQ(longer, "ab");
  EXPECT_EQ(longer[2], 0);
  EXPECT_EQ(longer.back(), 'b');
  // Source and destination are the same bytes here, which Assign allows by using memmove.
  longer = longer;
  EXPECT_EQ(longer, "ab");
  PString<4> cut = longer + "cdef";
  EXPECT_EQ(cut, "abcd");
}

}  // namespace
}  // namespace text
