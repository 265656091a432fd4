// The menu door on scripted calls: the bar moved by the caller's arrows, the block laid
// out to the caller's screen, the choice answered, a caller without ANSI.
#include "menu_door.h"

#include <doorkit/testing.h>
#include <gtest/gtest.h>

#include <string>

namespace menu {
namespace {

using kit::testing::CallOutcome;
using kit::testing::DoorTest;
using kit::testing::TestBoard;
using kit::testing::TestScreen;

constexpr std::uint8_t kBar = 0x1F;
constexpr std::uint8_t kPlain = 0x07;
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";

CallOutcome RunMenu(DoorTest& call, const MenuSettings& settings = {}) {
  return call.Run([&](kit::DoorRun& run) { MenuDoor(run, settings); });
}

// The item on `row`, whether the bar is on it.
bool BarOn(const TestScreen& s, int column, int row) {
  return s.ColourAt(column, row) == kBar;
}

// Where the block sits on screens of four sizes (one a telnet caller's window): title,
// first item and help row, and the column where the bar starts.
TEST(MenuDoor, BlockIsCentredOnTheCallersScreen) {
  struct Case {
    int columns, rows;
    bool telnet;  // the size from the telnet client's window, not from the terminal
    int title_row, title_column, item_row, bar_column, help_row;
  };
  const Case cases[] = {
      {80, 25, false, 9, 36, 11, 35, 16},
      {40, 12, false, 3, 16, 5, 15, 10},
      {132, 50, false, 22, 62, 24, 61, 29},
      {60, 20, true, 7, 26, 9, 25, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    DoorTest call({.terminal_columns = c.columns,
                   .terminal_rows = c.rows,
                   .telnet = c.telnet,
                   .terminal_answers = !c.telnet});
    call.Snapshot().CallerTypes("\x1b");
    const TestScreen s = RunMenu(call).snapshots.at(0);
    EXPECT_EQ(s.Row(c.title_row), std::string(c.title_column - 1, ' ') + "Main menu") << s.Text();
    EXPECT_EQ(s.Row(c.item_row), std::string(c.bar_column - 1, ' ') + "  News");
    EXPECT_EQ(s.Row(c.item_row + 3), std::string(c.bar_column - 1, ' ') + "  Goodbye");
    EXPECT_NE(s.Row(c.help_row).find("Arrows move, Enter chooses, Esc leaves"), std::string::npos);
    EXPECT_TRUE(BarOn(s, c.bar_column, c.item_row));
    EXPECT_TRUE(BarOn(s, c.bar_column + 10, c.item_row));  // the bar's last column
    EXPECT_EQ(s.ColourAt(c.bar_column + 11, c.item_row), kPlain);
    EXPECT_FALSE(BarOn(s, c.bar_column, c.item_row + 1));
  }
}

// Down moves the bar, Up from the top wraps to the bottom; both cursor-key forms work.
TEST(MenuDoor, ArrowsMoveTheBar) {
  DoorTest call;
  call.CallerTypes(kDown).Snapshot().CallerTypes("\x1bOB").Snapshot();
  call.CallerTypes("\x1b[H").CallerTypes(kUp).Snapshot().CallerTypes("q");
  const CallOutcome out = RunMenu(call);
  ASSERT_EQ(out.snapshots.size(), 3u);
  const int news = 11, column = 35;
  const bool expected[3][4] = {
      {false, true, false, false}, {false, false, true, false}, {false, false, false, true}};
  for (int look = 0; look < 3; ++look)
    for (int item = 0; item < 4; ++item)
      EXPECT_EQ(BarOn(out.snapshots[look], column, news + item), expected[look][item])
          << "snapshot " << look << ", item " << item << "\n"
          << out.snapshots[look].Text();
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_NE(out.caller_screen.FindRow("Goodbye."), 0);
}

// At the node's own keyboard the sysop drives the same bar.
TEST(MenuDoor, SysopsArrowKeysMoveTheBarToo) {
  DoorTest call;
  call.SysopPresses(kit::keys::kDown).SysopPresses(kit::keys::kDown).Snapshot();
  call.SysopTypes("\r").Snapshot().SysopTypes(" ").SysopTypes("q");
  const CallOutcome out = RunMenu(call);
  ASSERT_EQ(out.snapshots.size(), 2u);
  EXPECT_TRUE(BarOn(out.snapshots[0], 35, 13)) << out.snapshots[0].Text();
  EXPECT_NE(out.snapshots[1].FindRow("You chose Notes."), 0) << out.snapshots[1].Text();
}

TEST(MenuDoor, EnterChoosesTheItemUnderTheBar) {
  DoorTest call;
  call.CallerTypes(kDown).CallerTypes(kDown).CallerTypes("\r").Snapshot();
  call.CallerTypes(" ").Snapshot().CallerTypes("\x1b");
  const CallOutcome out = RunMenu(call);
  ASSERT_EQ(out.snapshots.size(), 2u);
  const int answer = out.snapshots[0].FindRow("You chose Notes.");
  ASSERT_NE(answer, 0) << out.snapshots[0].Text();
  EXPECT_EQ(out.snapshots[0].ColourAt(sizeof("You chose "), answer), 0x0E);
  // Back at the menu, the bar is still on the item chosen.
  EXPECT_TRUE(BarOn(out.snapshots[1], 35, 13)) << out.snapshots[1].Text();
}

// More items than rows: the window scrolls with the bar, by a line or by a window.
TEST(MenuDoor, ItemsThatDoNotFitScrollWithTheBar) {
  MenuSettings many{.title = "Files", .items = {}};
  for (char c = 'A'; c <= 'J'; ++c) many.items.push_back(std::string("Area ") + c);
  DoorTest call({.terminal_columns = 40, .terminal_rows = 8});
  call.Snapshot().CallerTypes(kDown + kDown + kDown).Snapshot();
  call.CallerTypes("\x1b[6~").Snapshot().CallerTypes("\x1b[F").Snapshot();
  call.CallerTypes("\x1b[5~").Snapshot().CallerTypes("\x1b");
  const CallOutcome out = RunMenu(call, many);
  ASSERT_EQ(out.snapshots.size(), 5u);
  const std::string pad(15, ' ');  // the bar, 6 + 4 wide, starts at column 16 of 40
  EXPECT_EQ(out.snapshots[0].Row(3), pad + "  Area A");
  EXPECT_EQ(out.snapshots[0].Row(5), pad + "  Area C");
  EXPECT_EQ(out.snapshots[0].FindRow("Area D"), 0);
  EXPECT_EQ(out.snapshots[1].Row(3), pad + "  Area B");
  EXPECT_EQ(out.snapshots[1].Row(5), pad + "  Area D");
  EXPECT_TRUE(BarOn(out.snapshots[1], 16, 5));
  EXPECT_EQ(out.snapshots[1].FindRow("Area A"), 0);
  // PgDn a window's worth further (D to G), End to the last, PgUp a window back (J to G).
  const struct {
    int look;
    const char* first_shown;
    int bar_row;
  } pages[] = {{2, "Area E", 5}, {3, "Area H", 5}, {4, "Area G", 3}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.look);
    EXPECT_EQ(out.snapshots[p.look].Row(3), pad + "  " + p.first_shown)
        << out.snapshots[p.look].Text();
    for (int row = 3; row <= 5; ++row)
      EXPECT_EQ(BarOn(out.snapshots[p.look], 16, row), row == p.bar_row) << "row " << row;
  }
}

// The menu texts are shown as they stand, not as the board's codes.
TEST(MenuDoor, CallerWithoutAnsiGetsANumberedList) {
  DoorTest call({.ansi = false});
  call.CallerTypes("2\r").CallerTypes(" ").CallerTypes("\r");
  const CallOutcome out = RunMenu(call, {.title = "Pick @X4F", .items = {"One", "Two"}});
  EXPECT_EQ(out.caller_bytes.find('\x1b'), std::string::npos);
  const auto& s = out.caller_screen;
  EXPECT_NE(s.FindRow("Pick @X4F"), 0) << s.Text();
  EXPECT_NE(s.FindRow("1. One"), 0);
  EXPECT_NE(s.FindRow("You chose Two."), 0);
  EXPECT_NE(s.FindRow("Goodbye."), 0);
}

}  // namespace
}  // namespace menu
