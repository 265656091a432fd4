// For tests: a fresh board directory on the host, removed again at the end, with helpers
// to put files in it and to look at what the door left there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kit::testing {

class BoardDir {
 public:
  BoardDir() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("doorkit-board-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~BoardDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BoardDir(const BoardDir&) = delete;
  BoardDir& operator=(const BoardDir&) = delete;

  // The directory as the board's records name it: a host path without drive letter.
  std::string dir() const { return path_.string(); }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }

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
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kit::testing
