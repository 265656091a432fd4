#include "kit/files/plain_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kit {
namespace {

constexpr std::size_t kLimit = 255;

std::string Esc(std::size_t gap) {
  return "\x1b" + std::string(gap - 1, 'x');
}

struct LineCase {
  const char* name;
  std::string line;
  int chunks;
};

// Each stop character at places around the sixteen-character steps, ESCs across them,
// chunks at and just under the limit.
TEST(PlainLine, ChunksOrNotPlain) {
  const LineCase cases[] = {
      {"empty", "", 1},
      {"text", "hello there", 1},
      {"escs", "\x1b[1mA\x1b[0m", 3},
      {"line feed at 0", "\nabc", 0},
      {"at sign at 15", std::string(15, 'a') + "@" + std::string(20, 'b'), 0},
      {"colon at 16", std::string(16, 'a') + ":" + std::string(20, 'b'), 0},
      {"control-A at 31", std::string(31, 'a') + "\x01", 0},
      {"line feed in the tail", std::string(35, 'a') + "\n" + "b", 0},
      {"escs at 15, 16, 17", std::string(15, 'a') + "\x1b\x1b\x1b" + std::string(30, 'c'), 4},
      {"first chunk 254", std::string(254, 'a') + "\x1b", 2},
      {"first chunk 255", std::string(255, 'a') + "\x1b", 0},
      {"last chunk 254", "a" + Esc(254), 2},
      {"last chunk 255", "a" + Esc(255), 0},
      {"middle chunk 254 then 255", "a" + Esc(254) + Esc(255) + "\x1b", 0},
      {"chunks of 254", Esc(254) + Esc(254) + Esc(254), 4},
      {"high characters", "\xb0\xb1\xb2\xdb\xff\x80 box \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4", 1},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(PlainLineChunks(c.line, kLimit), c.chunks) << c.name;
    EXPECT_EQ(PlainLineChunksByCharacter(c.line, kLimit), c.chunks) << c.name;
  }
}

// Random lines of the characters that matter, at every length up to a few steps: the
// quick look and the character-by-character one agree, for small limits too.
TEST(PlainLine, QuickLookAgreesWithTheCharacterByCharacterOne) {
  std::mt19937 random(21);
  const char alphabet[] = {'a', ' ', '\x1b', '\x1b', '\x1b', '\xdb', '@', ':', '\x01', '\n'};
  for (int round = 0; round < 20000; ++round) {
    std::size_t length = random() % 80;
    std::size_t rare = 4 + random() % 6;  // how many of the alphabet to draw from
    std::string line;
    for (std::size_t i = 0; i < length; ++i)
      line += random() % 50 == 0 ? alphabet[random() % 10] : alphabet[random() % rare];
    std::size_t limit = 1 + random() % 40;
    ASSERT_EQ(PlainLineChunks(line, limit), PlainLineChunksByCharacter(line, limit))
        << "line of " << line.size() << ", limit " << limit;
  }
}

}  // namespace
}  // namespace kit
