// The sysop's extended keys, read at a prompt (GetKey) or in a chat (ChatGetKey).
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

SysopKeyResult SysopKeyDispatch(DoorRun& run, std::uint8_t scan, SysopKeyReader reader);

}  // namespace kit
