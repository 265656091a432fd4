// The local ANSI emulator's state, kept for the whole door run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/pstring.h"

namespace kit {

// An open sequence longer than this is no sequence: it is drawn as the characters it is.
inline constexpr std::size_t kMaxAnsiSequence = 50;

struct AnsiState {
  text::Str pendingSequence;
  std::uint16_t foreground = 7;
  std::uint16_t background = 0;
  bool changed = false;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  std::int16_t saved_row = -1;
  std::int16_t saved_column = -1;
};

}  // namespace kit
