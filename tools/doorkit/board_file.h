// board.toml: a readable description of one node's board files, and the binary files
// built from it (CONFIG.n, KORDOOR.n, QZDOOR.n, NODE.n, STRS<language>.n).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/node_status.h"
#include "platform/dos/dos.h"

namespace doorkit {

// What is wrong with a description or its files, naming the key or the file.
struct BoardError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StringTableText {
  static constexpr int kEntries = 200;
  int language = 1;
  int records = kEntries;
  std::vector<std::string> entries = std::vector<std::string>(kEntries);  // code page 437
};

struct BoardDescription {
  int node = 1;
  std::string board_dir;  // host directory of CONFIG.n (KORVEX)
  kit::BoardConfig config;
  kit::DoorInfo door;
  std::optional<kit::DoorInfo> qzdoor;
  std::optional<kit::NodeStatus> node_status;
  std::optional<StringTableText> strings;
};

// Reads a description; `source` names it in errors, `base_dir` is the board directory
// when the description does not give one. Throws BoardError.
BoardDescription ParseBoard(std::string_view toml_text, const std::string& source,
                            const std::string& base_dir);
BoardDescription ReadBoardFile(const std::string& path);

// Writes the binary files: CONFIG.n in the board directory, the door records and NODE.n in
// the system directory, the string table in the string-table directory. Directories are
// DOS paths, resolved as the door resolves them. Returns the host paths written.
std::vector<std::string> WriteBoardFiles(const BoardDescription& board, const dos::Dos& dos);

}  // namespace doorkit
