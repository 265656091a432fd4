// Pieces both chats share: who typed last, the colour of that side, and the text
// directory the chat screens come from.
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

enum class ChatSide { kSysop, kCaller };

// The first word of string-table entry 10 (sysop) or 11 (caller): a colour code.
text::Str ChatColourPrefix(DoorRun& run, ChatSide side);

// The text directory of the caller's language; a language index outside 1 to 5 is set
// to 1 in the door record first.
text::Str ChatTextDir(DoorRun& run);

// A byte that the chats show or act on: printable, CR or BS.
inline bool IsChatChar(std::uint8_t key) {
  return key >= 32 || key == 13 || key == 8;
}

}  // namespace kit
