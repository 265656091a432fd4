#include "menu_layout.h"

#include <algorithm>

namespace menu {
namespace {

constexpr int kPad = 2;         // blanks each side of a label inside the bar
constexpr int kRowsAround = 5;  // title, blank, blank, help, and a row spare at the bottom

int Centred(int width, int columns) {
  return std::max(1, (columns - width) / 2 + 1);
}

}  // namespace

MenuLayout LayOut(int columns, int rows, const std::string& title,
                  const std::vector<std::string>& items) {
  MenuLayout m{};
  int longest = 0;
  for (const std::string& item : items) longest = std::max(longest, static_cast<int>(item.size()));
  m.label_width = std::max(1, std::min(longest, columns - 2 * kPad));
  m.bar_width = m.label_width + 2 * kPad;
  m.item_column = Centred(m.bar_width, columns);
  m.visible = std::max(1, std::min(static_cast<int>(items.size()), rows - kRowsAround));
  const int height = m.visible + kRowsAround - 1;
  m.title_row = std::max(1, (rows - height) / 2 + 1);
  m.title_column = Centred(static_cast<int>(title.size()), columns);
  m.first_item_row = m.title_row + 2;
  m.help_row = m.first_item_row + m.visible + 1;
  m.help_column = Centred(static_cast<int>(sizeof(kHelp) - 1), columns);
  return m;
}

}  // namespace menu
