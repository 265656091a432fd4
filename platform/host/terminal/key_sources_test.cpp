/*
 * Checks that two key sources are read in turn, a whole key at a time.
 */
#include "platform/host/terminal/key_sources.h"

#include <gtest/gtest.h>

#include <deque>

namespace host {
namespace {

struct Scripted : pc::KeySource {
  explicit Scripted(std::string bytes) : left(bytes.begin(), bytes.end()) {}
  std::optional<std::uint8_t> NextByte() override {
    if (left.empty()) return std::nullopt;
    std::uint8_t b = static_cast<std::uint8_t>(left.front());
    left.pop_front();
    return b;
  }
  std::deque<char> left;
};

TEST(KeySources, WholeKeysInTurn) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded zeros, which would otherwise end the strings.
  Scripted tty("a\0\x3b"s + "b"), console("\0\x44xy"s);
  KeySources keys;
  keys.Add(&tty);
  keys.Add(&console);
  std::string got;
  while (auto b = keys.NextByte()) got += static_cast<char>(*b);
  // The terminal gives a, the console 0 44h, the terminal 0 3Bh, then x, b and y alternate.
  EXPECT_EQ(got, std::string("a\0\x44\0\x3bxby", 8));
}

}  // namespace
}  // namespace host
