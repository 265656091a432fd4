#include "platform/dos/zeroed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dos {
namespace {

struct Block {
  std::uint8_t* at;
  std::size_t size;
};

bool AllZero(const Block& b) {
  return std::all_of(b.at, b.at + b.size, [](std::uint8_t c) { return c == 0; });
}

// Blocks the size of the string table's, more of them than one mapping holds: each comes
// cleared, on pages of its own (none shares a page with another), and a block given back
// and asked for again comes cleared, whatever the one before held.
TEST(ZeroedMemory, EachBlockIsClearedOnPagesOfItsOwn) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  std::vector<Block> blocks;
  for (std::size_t size : {12800, 12544, 13056, 12800, 1, 70000, 12800, 4096}) {
    Block b{static_cast<std::uint8_t*>(AllocateZeroed(size)), size};
    ASSERT_NE(b.at, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % page, 0u) << size;
    EXPECT_TRUE(AllZero(b)) << size;
    blocks.push_back(b);
  }
  for (Block& b : blocks) std::memset(b.at, 0xAB, b.size);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(blocks[i].at) / page;
    const std::uintptr_t last =
        (reinterpret_cast<std::uintptr_t>(blocks[i].at) + blocks[i].size - 1) / page;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      if (i == j) continue;
      const std::uintptr_t other = reinterpret_cast<std::uintptr_t>(blocks[j].at) / page;
      EXPECT_FALSE(other >= first && other <= last) << i << " " << j;
    }
  }
  for (int round = 0; round < 3; ++round) {
    FreeZeroed(blocks[0].at, blocks[0].size);
    EXPECT_EQ(blocks[1].at[0], 0xAB) << "a neighbour keeps what it holds";
    blocks[0].at = static_cast<std::uint8_t*>(AllocateZeroed(blocks[0].size));
    EXPECT_TRUE(AllZero(blocks[0]));
    std::memset(blocks[0].at, 0xCD, blocks[0].size);
  }
  for (const Block& b : blocks) FreeZeroed(b.at, b.size);
}

}  // namespace
}  // namespace dos
