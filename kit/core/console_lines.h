// Lines the kit writes straight to the local console when it starts or ends: the rule
// under a title and the lines marked with a small square.
#pragma once

#include <string_view>

#include "text/pstring.h"

namespace kit {

// 76 horizontal-line characters of the PC set.
inline text::Str ConsoleRule() {
  return text::Str::Repeat('\xC4', 76);
}

// The small square of the PC set, a space, and the text.
inline text::Str MarkedLine(std::string_view s) {
  return text::Str("\xFE ") + s;
}

}  // namespace kit
