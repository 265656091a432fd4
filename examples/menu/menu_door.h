// The menu door: a moving bar over a list of choices, driven by the caller's arrow keys
// and laid out to the caller's screen size.
#pragma once

#include <doorkit/door.h>

#include <string>
#include <vector>

namespace menu {

struct MenuSettings {
  std::string title = "Main menu";
  std::vector<std::string> items = {"News", "Games", "Notes", "Goodbye"};
};

// The door's body: start-up, the menu until the caller leaves (Esc, or Q), the end. A
// choice is answered with its name; a caller without ANSI gets a numbered list.
void MenuDoor(kit::DoorRun& run, const MenuSettings& settings = {});

}  // namespace menu
