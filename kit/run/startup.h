// Door start-up: from a bare process to a running door.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// The title line above the start-up messages (57 characters).
inline constexpr char KitBanner[] = "Harbour UART doorkit Version 1.2 by M.Veld/Tidewater 2026";
static_assert(sizeof(KitBanner) - 1 == 57);

void DoorStartup(DoorRun& run);

// A refusal to start: the screen cleared, the kit's title and rule, the message; exit 1.
// The message also leaves with the exit, for a board that started the door with no screen.
[[noreturn]] void RefuseToStart(DoorRun& run, std::string_view message);

}  // namespace kit
