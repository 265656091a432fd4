// Code page 437 and Unicode: the glyph of every byte, and the way back for the upper half.
#pragma once

#include <optional>
#include <string>

namespace text {

// The glyph drawn for a screen cell holding `byte` (0 is drawn as a blank).
char32_t Cp437ToUnicode(unsigned char byte);
std::string Cp437ToUtf8(unsigned char byte);
void AppendUtf8(std::string& out, char32_t cp);
// The byte whose glyph is `cp`: ASCII maps to itself, 80h-FFh by their glyphs; none for
// characters the PC set does not have.
std::optional<unsigned char> UnicodeToCp437(char32_t cp);

}  // namespace text
