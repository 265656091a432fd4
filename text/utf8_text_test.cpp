#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(FromUtf8, GivesThePcBytesOfEachGlyph) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"Hello, @USERNAME@!", "Hello, @USERNAME@!"},
      {"caf\xC3\xA9", "caf\x82"},                // é
      {"\xE2\x96\x91\xE2\x95\x94", "\xB0\xC9"},  // ░ ╔
      {"\xCE\xB1\xC3\x9F", "\xE0\xE1"},          // α ß
      {"\xE2\x82\xAC", "?"},                     // € has no glyph in the set
      {"\xF0\x9F\x99\x82!", "?!"},               // nor an emoji of four bytes
      {"a\xC3", "a?"},                           // cut short at the end
      {"\xC3(", "?("},                           // a lead byte without its follower
      {"\x80x", "?x"},                           // a lone continuation byte
      {"\xC0\xAF", "??"},                        // an overlong "/" is no "/"
      {"\xED\xA0\x80", "???"},                   // a surrogate half
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.in).view(), c.out) << c.in;
}

TEST(FromUtf8, CutsAt255PcBytesNotAt255InputBytes) {
  std::string in;
  for (int i = 0; i < 300; ++i) in += "\xE2\x96\x88";  // █, three bytes each
  const Str out = FromUtf8(in);
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(out.view(), std::string(255, '\xDB'));
}

}  // namespace
}  // namespace text
