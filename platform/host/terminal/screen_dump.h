// The screen dump: the local screen written as UTF-8 text when the program ends. A first
// line `rows=R cursor=COL,ROW border=B lights=CNS` (lock lights in capitals when on), then
// one line of 80 glyphs per row (a 00h cell as a space), then one line per row of the 160
// attribute hex digits, in capitals. Formatting allocates nothing, so the dump can be
// written from a signal handler too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc/text_video.h"

namespace host {

// Header, 50 rows of 80 glyphs of up to 3 UTF-8 bytes, 50 rows of 160 digits.
inline constexpr std::size_t kScreenDumpMax = 64 + 50 * (80 * 3 + 1) + 50 * 161;

// Writes the dump into buf (kScreenDumpMax bytes at least); returns its length.
std::size_t FormatScreenDump(const pc::TextVideo& video, std::uint8_t keyboard_flags, char* buf);

// Creates or replaces the file at path with the dump. False when it cannot be written.
bool WriteScreenDump(const char* path, const pc::TextVideo& video, std::uint8_t keyboard_flags);

}  // namespace host
