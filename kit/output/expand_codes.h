// The @-code interpreter: expands the board's codes in a text into up to three parts of
// at most 255 characters, running the codes' actions on the way.
#pragma once

#include <array>
#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

using ExpandedText = std::array<text::Str, 3>;

// The characters where a code may start: "@", ":" (a width suffix) and control-A. A text
// that holds none of them expands to itself.
inline constexpr std::array<char, 3> kCodeStarts{'@', ':', 1};
inline constexpr std::array<bool, 256> kMayStartCode = [] {
  std::array<bool, 256> t{};
  for (char c : kCodeStarts) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
constexpr bool MayStartCode(std::uint8_t c) {
  return kMayStartCode[c];
}

ExpandedText ExpandCodes(DoorRun& run, const text::Str& s);

}  // namespace kit
