// The sysop's chats with the caller: line chat and split-screen chat, and the key reader
// the line chat uses, which serves a smaller set of sysop keys than the prompts' reader.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

// mode 2 shows the start screen CHATSTA1, any other value CHATSTAR (F2 and F1).
void LineChat(DoorRun& run, std::uint8_t mode);
void SplitChat(DoorRun& run);
// The split chat's frame (SPLIT in the caller's text directory), shown again at the cursor.
void ShowSplitChatFrame(DoorRun& run);
// The caller's key or a plain local key unchanged; 27 for local F1; 0 for every other
// local extended key, after its sysop action has run.
std::uint8_t ChatGetKey(DoorRun& run);

}  // namespace kit
