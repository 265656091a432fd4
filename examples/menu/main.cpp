// menu: the menu door as a door program.
#include <doorkit/door.h>

#include "menu_door.h"

int main(int argc, char** argv) {
  return kit::RunDoor(argc, argv, {"menu", "1.0", "A menu with a moving bar."},
                      [](kit::DoorRun& run) { menu::MenuDoor(run); });
}
