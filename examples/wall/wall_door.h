// The one-liner wall: the last lines callers left, and a line of the caller's own added.
#pragma once

#include <doorkit/door.h>

#include <string>

namespace wall {

struct WallSettings {
  // The wall's file; a relative name is in the directory the board starts the door in.
  std::string file = "WALL.TXT";
  // How many of the last lines the caller sees.
  int shown = 10;
  // The longest line a caller may add.
  int longest = 60;
};

// The door's body: start-up, the wall, the caller's line, the end.
void WallDoor(kit::DoorRun& run, const WallSettings& settings = {});

}  // namespace wall
