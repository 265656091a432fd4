// For tests: the local screen read as text, the way the sysop sees it.
#pragma once

#include <string>

#include "platform/pc/text_video.h"

namespace pc::testing {

// One screen row's 80 characters as the cells hold them.
inline std::string RowCells(const pc::TextVideo& video, int row) {
  std::string s;
  for (int col = 1; col <= pc::TextVideo::kColumns; ++col)
    s.push_back(static_cast<char>(video.Char(col, row)));
  return s;
}

// One screen row's characters, trailing blanks dropped; a 00h cell reads as a blank.
inline std::string ScreenRow(const pc::TextVideo& video, int row) {
  std::string s;
  for (int col = 1; col <= pc::TextVideo::kColumns; ++col) {
    std::uint8_t c = video.Char(col, row);
    s.push_back(c == 0 ? ' ' : static_cast<char>(c));
  }
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace pc::testing
