#include "platform/pc/text_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace pc {
namespace {

constexpr std::size_t kRowBytes = TextVideo::kColumns * 2;

// The memory as the door has always seen it: cells in screen order, a scroll moves them.
struct PlainVideo {
  PlainVideo() {
    for (std::size_t i = 0; i < mem.size(); i += 2) {
      mem[i] = ' ';
      mem[i + 1] = 0x07;
    }
  }
  std::uint8_t* Cell(int col, int row) { return &mem[(row - 1) * kRowBytes + (col - 1) * 2]; }
  void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) {
    std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
    for (int row = top; row < bottom; ++row)
      std::memmove(Cell(left, row), Cell(left, row + 1), width);
    for (int col = left; col <= right; ++col) {
      Cell(col, bottom)[0] = ' ';
      Cell(col, bottom)[1] = attr;
    }
  }
  std::array<std::uint8_t, TextVideo::kBytes> mem;
};

struct Region {
  int left, top, right, bottom;
};

// Scrolls of whole rows and of part rows, writes of every kind between them, and reads of
// every kind: each read sees the cells where the plain memory has them.
TEST(TextVideo, ScrolledRowsReadAsTheyStandOnTheScreen) {
  const Region regions[] = {{1, 1, 80, 25}, {1, 3, 80, 25},  {1, 1, 80, 50},
                            {5, 4, 70, 20}, {1, 10, 80, 10}, {1, 2, 80, 24}};
  TextVideo video;
  video.SetRows(50);
  PlainVideo plain;
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  for (int step = 0; step < 4000; ++step) {
    std::uint8_t ch = static_cast<std::uint8_t>(pick(33, 126));
    std::uint8_t attr = static_cast<std::uint8_t>(pick(0, 255));
    int col = pick(1, 80), row = pick(1, 50);
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {  // mostly the same region, as a window that scrolls line after line
        const Region& r = regions[pick(0, 9) < 8 ? step / 500 % 6 : pick(0, 5)];
        video.ScrollUp(r.left, r.top, r.right, r.bottom, attr);
        plain.ScrollUp(r.left, r.top, r.right, r.bottom, attr);
        break;
      }
      case 3:
        video.Put(col, row, ch, attr);
        plain.Cell(col, row)[0] = ch;
        plain.Cell(col, row)[1] = attr;
        break;
      case 4: {
        std::string run(static_cast<std::size_t>(pick(1, 90)), static_cast<char>(ch));
        video.PutRun(col, row, run, attr);
        for (int c = col; c <= 80 && c < col + static_cast<int>(run.size()); ++c) {
          plain.Cell(c, row)[0] = ch;
          plain.Cell(c, row)[1] = attr;
        }
        break;
      }
      case 5: {
        int count = pick(1, 90);
        video.Fill(col, row, count, ch, attr);
        for (int c = col; c <= 80 && c < col + count; ++c) {
          plain.Cell(c, row)[0] = ch;
          plain.Cell(c, row)[1] = attr;
        }
        break;
      }
      case 6: {
        std::size_t at = static_cast<std::size_t>(pick(0, TextVideo::kBytes - 1));
        video.Poke(at, ch);
        plain.mem[at] = ch;
        break;
      }
      case 7: {
        std::size_t at = static_cast<std::size_t>(pick(0, TextVideo::kBytes - 1));
        video.mutable_memory()[at] = ch;
        plain.mem[at] = ch;
        break;
      }
      case 8:
        ASSERT_EQ(video.Char(col, row), plain.Cell(col, row)[0]) << step;
        ASSERT_EQ(video.Attr(col, row), plain.Cell(col, row)[1]) << step;
        break;
      default: {
        std::size_t at = static_cast<std::size_t>(pick(0, TextVideo::kBytes - 1));
        ASSERT_EQ(video.Peek(at), plain.mem[at]) << step;
      }
    }
    if (step % 97 == 0) {
      auto memory = video.memory();
      ASSERT_TRUE(std::equal(memory.begin(), memory.end(), plain.mem.begin())) << step;
    }
  }
}

TEST(TextVideo, EveryScrollIsAChangeARendererSees) {
  TextVideo video;
  std::uint64_t before = video.generation();
  video.ScrollUp(1, 1, 80, 25, 0x07);
  EXPECT_GT(video.generation(), before);
}

}  // namespace
}  // namespace pc
