// The drive map setting: which host directory each DOS drive letter stands for, written
// as LETTER=DIRECTORY entries separated by commas ("C=/srv/bbs,D=/mnt/cd").
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace dos {

// Parses a drive map value. On success fills `drives` (letters as capitals) and returns an
// empty text; otherwise returns what is wrong with the value and leaves `drives` as it
// was. An empty value maps no drive.
std::string ParseDriveMap(std::string_view value, std::map<char, std::string>& drives);

}  // namespace dos
