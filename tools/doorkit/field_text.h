// Field values as the sysop reads and writes them: texts in UTF-8 (the board's code page
// 437 bytes shown as their glyphs), numbers in decimal, in the forms board.toml takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/core/record_fields.h"

namespace doorkit {

// A TOML basic string of code page 437 bytes: printable ASCII as it is, the upper half as
// its glyph in UTF-8, quote and backslash escaped, control bytes as \u00XX.
std::string QuoteCp437(std::string_view bytes);

// UTF-8 text as code page 437 bytes; none when the text is not UTF-8 or holds a character
// the PC set has no byte for (`why` then says which).
std::optional<std::string> Utf8ToCp437(std::string_view utf8, std::string& why);

// A value as `doorkit show` prints it and board.toml takes it back.
std::string FormatValue(const kit::RecordField& field, const kit::FieldValue& value);

}  // namespace doorkit
