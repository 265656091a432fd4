// The @-code interpreter: expands the board's codes in a text into up to three parts of
// at most 255 characters, running the codes' actions on the way.
#pragma once

#include <array>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

using ExpandedText = std::array<text::Str, 3>;

ExpandedText ExpandCodes(DoorRun& run, const text::Str& s);

}  // namespace kit
