// The display's quick look at a line: whether it can be shown as it stands, chunk by chunk
// (an ESC starts a chunk), without a look at each character on the way.
#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

// The number of chunks of `line` (a line's text without its carriage return), or 0 where
// it is not plain: it holds a line feed or a character where a code may start, or a chunk
// of `limit` characters or more.
int PlainLineChunks(std::string_view line, std::size_t limit);

// The same, character by character: where the machine has no vector compare, and the
// reference the quick look is held to.
int PlainLineChunksByCharacter(std::string_view line, std::size_t limit);

}  // namespace kit
