// The wall's file: what an addition keeps and what it writes.
#include "wall_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_dir.h"

namespace wall {
namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WallFile, AdditionKeepsTheNewestLinesAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::string path = dir.file("WALL.TXT");
  std::string full;
  for (std::size_t k = 1; k <= kKeptLines; ++k) full += "n" + std::to_string(k) + "\tt\n";
  dir.Write("WALL.TXT", full);

  ASSERT_EQ(AddToWall(path, {"Ann", "newest"}), "");
  const std::vector<WallLine> lines = ReadWall(path);
  ASSERT_EQ(lines.size(), kKeptLines);
  EXPECT_EQ(lines.front().name, "n2");
  EXPECT_EQ(lines.back().name, "Ann");
  EXPECT_EQ(lines.back().text, "newest");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"WALL.TXT", "WALL.TXT.lock"}));
}

// A tab or a line end in a name or a text would make two entries of one.
TEST(WallFile, ControlBytesNeverReachTheFile) {
  ScratchDir dir;
  const std::string path = dir.file("WALL.TXT");
  ASSERT_EQ(AddToWall(path, {"A\tnn", "one\ntwo\r\x1b[2J"}), "");
  EXPECT_EQ(Content(path), "Ann\tonetwo[2J\n");
}

// A wall that is there but cannot be read is not taken for an empty one and replaced.
TEST(WallFile, UnreadableWallIsAnErrorAndStaysAsItIs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ScratchDir dir;
  const std::string path = dir.file("WALL.TXT");
  dir.Write("WALL.TXT", "Ann\tkept\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_NE(AddToWall(path, {"Bo", "lost?"}), "");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(Content(path), "Ann\tkept\n");
}

}  // namespace
}  // namespace wall
