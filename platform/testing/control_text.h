// For tests that build the bytes a terminal receives: ESC as a text to put in front of a
// sequence (kEscText + "[2J").
#pragma once

#include <string>

#include "text/control_chars.h"

namespace text::testing {

inline const std::string kEscText(1, static_cast<char>(text::kEsc));

}  // namespace text::testing
