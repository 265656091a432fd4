// For tests: the board's directory (the tests' temporary directory, with helpers to put
// files in it and to look at what the door left there), and the board a start-up test
// starts the door on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/record.h"
#include "platform/dos/dos.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit::testing {

// The temporary directory seen as the board's: names as the records give them, files as
// bytes.
class BoardDir : public dos::testing::TempDir {
 public:
  // The directory as the board's records name it: a host path without drive letter.
  std::string dir() const { return path(); }
  std::filesystem::path file(std::string_view name) const {
    return std::filesystem::path(path()) / name;
  }

  void Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(std::string_view name, std::string_view text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
  }
  std::vector<std::uint8_t> Read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(std::string_view name) const { return std::filesystem::exists(file(name)); }
  // Names of every entry in the directory, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A record's bytes as the board writes them to its file.
template <std::size_t N>
std::vector<std::uint8_t> RecordBytes(const Record<N>& r) {
  return {r.bytes().begin(), r.bytes().end()};
}

// The board a start-up test starts the door on: KORVEX names `board`, the command line
// gives node 1, and the configuration keeps its system, string and capture files in the
// board directory and shows 25 lines. The records are written by WriteBoardFiles.
inline void SetUpBoard(dos::Dos& dos, const BoardDir& board, BoardConfig& config) {
  dos.env["KORVEX"] = board.dir();
  dos.args = {"1"};
  config.SetStr(BoardConfig::kSystemDir, board.dir());
  config.SetStr(BoardConfig::kStringDir, board.dir());
  config.SetStr(BoardConfig::kCaptureDir, board.dir());
  config.SetBool(BoardConfig::kLines25, true);
}

// CONFIG.n and KORDOOR.n of the node `suffix`.
inline void WriteBoardFiles(const BoardDir& board, const BoardConfig& config, const DoorInfo& info,
                            const std::string& suffix = "1") {
  board.Write("CONFIG." + suffix, RecordBytes(config));
  board.Write("KORDOOR." + suffix, RecordBytes(info));
}

}  // namespace kit::testing
