// Texts written in UTF-8 (a door's source file, a setting) turned into the PC's bytes.
#pragma once

#include <string_view>

#include "text/pstring.h"

namespace text {

/// The code page 437 text of a UTF-8 one, for the kit's calls, which take the PC's bytes.
///
/// ASCII stays as it is and every other character becomes the byte whose glyph it is
/// ("é" becomes 82h, "░" B0h, "╔" C9h). A character the PC set has no glyph for, and a
/// byte that is no part of a well-formed UTF-8 sequence, becomes "?". The result is cut
/// at 255 bytes, as every kit text is.
Str FromUtf8(std::string_view utf8);

}  // namespace text
