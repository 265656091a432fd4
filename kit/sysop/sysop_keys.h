// The sysop's extended keys, read at a prompt (GetKey, ReadKeyPress) or in either chat
// (ChatGetKey in the line chat, the split chat's own reader): one table for all of them.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

SysopKeyResult SysopKeyDispatch(DoorRun& run, std::uint8_t scan, SysopKeyReader reader);
// Outside the key readers (while the door's output is held): the sysop's hang-up (Alt-H)
// and exit (Alt-X) act as at a prompt; every other key waits in the buffer.
void ServeClosingKeys(DoorRun& run);
// The key that stopped a page, when it is a sysop key a prompt serves: taken and carried out
// as at a prompt (a chat, the hang-up, a time change), the status bar redrawn after it. True
// when one was; a caller's key and a plain local key are left where they are.
bool AnswerPageKey(DoorRun& run);

}  // namespace kit
