// wall: the one-liner wall as a door program. The wall's file is WALL.TXT in the directory
// the board starts the door in.
#include <doorkit/door.h>

#include "wall_door.h"

int main(int argc, char** argv) {
  return kit::RunDoor(argc, argv, {"wall", "1.0", "A one-liner wall: the last lines callers left."},
                      [](kit::DoorRun& run) { wall::WallDoor(run); });
}
