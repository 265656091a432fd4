// Where the menu goes on the caller's screen: a title, the items in a column with room
// for the bar, a line of help below, the whole block in the middle of the screen. Items
// that do not fit scroll through a window of the rows there are.
#pragma once

#include <string>
#include <vector>

namespace menu {

struct MenuLayout {
  int title_row;
  int title_column;
  int first_item_row;
  int item_column;  // where the bar starts; the label comes two columns later
  int bar_width;
  int visible;  // items shown at once
  int help_row;
  int help_column;
  int label_width;  // labels are cut to it
};

inline constexpr char kHelp[] = "Arrows move, Enter chooses, Esc leaves";

MenuLayout LayOut(int columns, int rows, const std::string& title,
                  const std::vector<std::string>& items);

}  // namespace menu
