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

}  // namespace kit
