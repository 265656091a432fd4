// The sysop's chats with the caller: line chat and split-screen chat.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

void LineChat(DoorRun& run);
void SplitChat(DoorRun& run);
std::uint8_t ChatGetKey(DoorRun& run);

}  // namespace kit
