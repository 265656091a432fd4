/*
 * Runs a menu until the caller leaves: a choice is picked, answered with its name, and the menu
 * comes back. With ANSI, key presses move a selection and a scrolling window over the items, and
 * as few rows as possible are drawn again; without it, a typed number is read. Both ways of
 * choosing give a zero-based index or kLeave, so the loop in MenuDoor treats them alike. The
 * screen size is asked for once, after start-up, and the layout made from it serves the whole
 * call.
 */
#include "menu_door.h"

#include <doorkit/door.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "menu_layout.h"

namespace menu {
namespace {

constexpr char kBarColour[] = "@X1F";
constexpr char kItemColour[] = "@X07";
constexpr int kLeave = -1;

struct Bar {
  int selected = 0;
  int first = 0;  // the first item in the window
};

class Menu {
 public:
  // The settings are held by reference and must outlive the menu. The layout is worked out once,
  // so items must not be added or removed afterwards.
  Menu(kit::DoorRun& run, const MenuSettings& settings, kit::ScreenSize size)
      : run_(run),
        settings_(settings),
        size_(size),
        layout_(LayOut(size.columns, size.rows, settings.title, settings.items)) {}

  // The chosen item, or kLeave.
  int Choose() {
    DrawAll();
    for (;;) {
      const kit::KeyPress key = kit::ReadKeyPress(run_);
      if (key.ch == '\r') return bar_.selected;
      if (key.ch == 27 || key.ch == 'q' || key.ch == 'Q') return kLeave;
      // A zero character marks an extended key, and only then does the scan code count.
      if (key.ch == 0) Move(key.scan);
    }
  }

 private:
  int count() const { return static_cast<int>(settings_.items.size()); }

  void Move(std::uint8_t scan) {
    const int before = bar_.selected;
    const int first_before = bar_.first;
    // Adding count() - 1 steps back without going negative: with 4 items, Up from 0 gives (0 + 3)
    // % 4 = 3. An empty list would divide by zero, which MenuDoor rules out before it calls
    // Choose.
    if (scan == kit::keys::kUp) bar_.selected = (bar_.selected + count() - 1) % count();
    if (scan == kit::keys::kDown) bar_.selected = (bar_.selected + 1) % count();
    if (scan == kit::keys::kHome) bar_.selected = 0;
    if (scan == kit::keys::kEnd) bar_.selected = count() - 1;
    if (scan == kit::keys::kPgDn)
      bar_.selected = std::min(count() - 1, bar_.selected + layout_.visible);
    if (scan == kit::keys::kPgUp) bar_.selected = std::max(0, bar_.selected - layout_.visible);
    // The window follows the bar by the least it can. With 3 rows showing items 0 to 2, Down to
    // item 3 sets first to 3 - 3 + 1 = 1, so items 1 to 3 are shown.
    if (bar_.selected < bar_.first) bar_.first = bar_.selected;
    if (bar_.selected >= bar_.first + layout_.visible)
      bar_.first = bar_.selected - layout_.visible + 1;
    if (bar_.first != first_before) return DrawItems();
    // Only the two rows that changed go out again.
    DrawItem(before);
    DrawItem(bar_.selected);
    Park();
  }

  void DrawAll() {
    kit::Print(run_, "@CLS@");
    kit::GotoXY(run_, static_cast<std::int16_t>(layout_.title_column),
                static_cast<std::int16_t>(layout_.title_row));
    kit::Print(run_, "@X0F");
    kit::PrintTyped(run_, settings_.title);
    kit::GotoXY(run_, static_cast<std::int16_t>(layout_.help_column),
                static_cast<std::int16_t>(layout_.help_row));
    kit::Print(run_, "@X08");
    kit::PrintTyped(run_, std::string(kHelp).substr(0, static_cast<std::size_t>(size_.columns)));
    DrawItems();
  }

  void DrawItems() {
    for (int i = bar_.first; i < std::min(count(), bar_.first + layout_.visible); ++i) DrawItem(i);
    Park();
  }

  void DrawItem(int index) {
    std::string label = settings_.items[static_cast<std::size_t>(index)];
    // Cuts a long label and pads a short one, so each row is equally wide and drawing it again
    // covers the old bar completely.
    label.resize(static_cast<std::size_t>(layout_.label_width), ' ');
    kit::GotoXY(run_, static_cast<std::int16_t>(layout_.item_column),
                static_cast<std::int16_t>(layout_.first_item_row + index - bar_.first));
    kit::Print(run_, index == bar_.selected ? kBarColour : kItemColour);
    kit::PrintTyped(run_, "  " + label + "  ");
    kit::Print(run_, kItemColour);
  }

  // The cursor waits at the start of the bar, where a screen reader would look.
  void Park() {
    kit::GotoXY(run_, static_cast<std::int16_t>(layout_.item_column),
                static_cast<std::int16_t>(layout_.first_item_row + bar_.selected - bar_.first));
  }

  kit::DoorRun& run_;
  const MenuSettings& settings_;
  kit::ScreenSize size_;
  MenuLayout layout_;
  Bar bar_;
};

// Without ANSI there is no bar: the items numbered, the choice typed.
int ChoosePlain(kit::DoorRun& run, const MenuSettings& settings) {
  kit::PrintLn(run, "");
  kit::PrintTyped(run, settings.title);
  kit::PrintLn(run, "");
  for (std::size_t i = 0; i < settings.items.size(); ++i) {
    kit::Print(run, std::to_string(i + 1) + ". ");
    kit::PrintTyped(run, settings.items[i]);
    kit::PrintLn(run, "");
  }
  kit::Print(run, "Your choice (Enter leaves): ");
  const text::Str typed = kit::InputLine(run, 3);
  int n = 0;
  // Text that does not start with a number leaves n at 0, which falls outside the range and so
  // leaves the menu, as plain Enter does. A typed 2 gives index 1.
  std::from_chars(typed.view().data(), typed.view().data() + typed.view().size(), n);
  return n >= 1 && n <= static_cast<int>(settings.items.size()) ? n - 1 : kLeave;
}

void Answer(kit::DoorRun& run, const std::string& item, bool ansi) {
  if (ansi) kit::Print(run, "@CLS@");
  kit::PrintLn(run, "");
  kit::Print(run, "You chose @X0E");
  kit::PrintTyped(run, item);
  kit::PrintLn(run, "@X07.");
  kit::Print(run, "Press a key.");
  kit::WaitKey(run);
  kit::PrintLn(run, "");
}

}  // namespace

void MenuDoor(kit::DoorRun& run, const MenuSettings& settings) {
  kit::DoorStartup(run);
  const bool ansi = kit::CallerGraphics(run) == kit::Graphics::kAnsi;
  std::optional<Menu> bar;
  // Made once, outside the loop, so the bar is still on the chosen item when the menu is drawn
  // again.
  if (ansi) bar.emplace(run, settings, kit::CallerScreenSize(run));
  while (!settings.items.empty()) {
    const int choice = ansi ? bar->Choose() : ChoosePlain(run, settings);
    if (choice == kLeave) break;
    Answer(run, settings.items[static_cast<std::size_t>(choice)], ansi);
  }
  if (ansi) kit::Print(run, "@CLS@");
  kit::PrintLn(run, "Goodbye.");
  kit::DoorDone(run);
}

}  // namespace menu
