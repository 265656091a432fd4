// The sysop's extended keys, read at a prompt (GetKey) or in a chat (ChatGetKey).
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

struct SysopKeyResult {
  std::uint8_t key = 0;  // the key the reader returns (F1..F3 give 13)
  bool finished = true;  // false: the reader waits for another key
};

enum class SysopKeyReader { kGetKey, kChatGetKey };

SysopKeyResult SysopKeyDispatch(DoorRun& run, std::uint8_t scan, SysopKeyReader reader);
// Outside the key readers (while the door's output is held): the sysop's hang-up (Alt-H)
// and exit (Alt-X) act as at a prompt; every other key waits in the buffer.
void ServeClosingKeys(DoorRun& run);

}  // namespace kit
