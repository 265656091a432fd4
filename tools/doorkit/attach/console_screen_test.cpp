// The attach side's copy of the door's screen: what the viewer's renderer draws, read back
// into the same cells, colours and cursor, however the drawing is split.
#include "tools/doorkit/attach/console_screen.h"

#include <gtest/gtest.h>

#include "platform/host/terminal/screen_render.h"

namespace host {
namespace {

void ExpectSameScreen(const pc::TextVideo& door, const pc::TextVideo& copy) {
  for (int row = 1; row <= door.rows(); ++row)
    for (int col = 1; col <= pc::TextVideo::kColumns; ++col) {
      SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
      const std::uint8_t ch = door.Char(col, row);
      EXPECT_EQ(copy.Char(col, row), ch == 0 ? ' ' : ch);
      EXPECT_EQ(copy.Attr(col, row), door.Attr(col, row));
    }
  EXPECT_EQ(copy.cursor_hidden(), door.cursor_hidden());
  if (door.cursor_hidden()) return;  // a hidden cursor is not moved on the stream
  EXPECT_EQ(copy.cursor_col(), door.cursor_col());
  EXPECT_EQ(copy.cursor_row(), door.cursor_row());
}

// A screen with every byte and attribute somewhere, and then a few changes.
TEST(ConsoleScreen, WhatTheRendererDrawsComesBackCellForCell) {
  for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE(testing::Message() << "fed " << split << " bytes at a time");
    pc::TextVideo door;
    for (int i = 0; i < 80 * 25; ++i)
      door.Put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i * 7),
               static_cast<std::uint8_t>(i % 128));
    door.SetCursor(80, 25);
    ScreenRenderer renderer;
    renderer.SetTerminalSize(80, 50);
    ConsoleScreen copy;
    auto pass = [&] {
      std::string out;
      renderer.Render(door, out);
      if (split == 0) {
        copy.Feed(out);
        return;
      }
      for (std::size_t at = 0; at < out.size(); at += split) copy.Feed(out.substr(at, split));
    };
    pass();
    ExpectSameScreen(door, copy.video());
    door.Put(1, 1, 'A', 0x1E);
    door.Put(80, 13, 0xDB, 0x8C);  // blink
    door.SetCursor(5, 3);
    pass();
    ExpectSameScreen(door, copy.video());
    door.SetCursorShape(0x20, 0);  // hidden
    door.Put(40, 20, 'z', 0x07);
    pass();
    ExpectSameScreen(door, copy.video());
  }
}

TEST(ConsoleScreen, BrightBackgroundsWithTheBlinkSwitchOff) {
  pc::TextVideo door;
  door.SetBlinkEnabled(false);
  door.Put(2, 2, 'b', 0xF1);
  ScreenRenderer renderer;
  std::string out;
  renderer.Render(door, out);
  ConsoleScreen copy;
  copy.Feed(out);
  EXPECT_EQ(copy.video().Attr(2, 2), 0xF1);
  EXPECT_FALSE(copy.video().blink_enabled());
}

}  // namespace
}  // namespace host
