// Pieces both chats share: who typed last, the colour of that side, what a side typed
// shown in it, and the text directory the chat screens come from.
#pragma once

#include <optional>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

enum class ChatSide { kSysop, kCaller };

// The first word of string-table entry 10 (sysop) or 11 (caller): a colour code.
text::Str ChatColourPrefix(DoorRun& run, ChatSide side);

// What a side typed, in that side's colour: the colour prefix goes through Print, the
// typed text is shown as it stands, so nothing either side types is read as a code.
void PrintChatText(DoorRun& run, const text::Str& prefix, const text::Str& typed);

// The text directory of the caller's language; a language index outside 1 to 5 is set
// to 1 in the door record first.
text::Str ChatTextDir(DoorRun& run);

// A byte that the chats show or act on: printable, CR or BS.
inline bool IsChatChar(std::uint8_t key) {
  return key >= 32 || key == 13 || key == 8;
}

// Whose turn a chat pass is: the side that typed last, the side before it, that side's
// colour prefix, and the character waiting to be handled.
struct ChatTurn {
  ChatTurn(ChatSide first, ChatSide before) : side(first), previous_side(before) {}
  ChatSide side;
  ChatSide previous_side;
  text::Str prefix;
  bool pending = false;
  std::uint8_t pending_char = 0;

  // A key the sysop typed: a chat character becomes the pending one.
  void SysopKey(std::uint8_t key);
  // The end of a pass: a change of side takes that side's colour; then the pending
  // character, if any, handed over once.
  std::optional<std::uint8_t> TakePending(DoorRun& run);
};

// The caller's side of a pass: a byte waiting on the line, unless the door is local-only.
// It replaces a sysop's key of the same pass; a byte that is no chat character (ESC
// included) leaves nothing pending. Whether a byte was taken.
bool TakeCallerKey(DoorRun& run, ChatTurn& turn);

}  // namespace kit
