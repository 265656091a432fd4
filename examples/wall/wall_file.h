// The wall's file: one line per entry, the writer's name and their text separated by a
// tab, in code page 437. Many nodes add to it at once: an addition holds a lock beside
// the file and replaces the file whole, so a reader sees the old file or the new one,
// never half of either, and no addition is lost.
#pragma once

#include <string>
#include <vector>

namespace wall {

struct WallLine {
  std::string name;
  std::string text;
};

// Lines the file keeps: an addition beyond them drops the oldest.
inline constexpr std::size_t kKeptLines = 200;

// Every line of the wall, oldest first; a missing file is an empty wall, and a line
// without a tab is all text.
std::vector<WallLine> ReadWall(const std::string& path);

// Adds `line` at the end, under the lock. Answers "" when it is on the wall, else what
// went wrong (the file stays as it was).
std::string AddToWall(const std::string& path, const WallLine& line);

}  // namespace wall
