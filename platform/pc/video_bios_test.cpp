/*
 * These tests run VideoBios against a TextVideo and read the outcome back from the adapter or the
 * registers. Calls enter through the named methods, which fill a register block themselves, or
 * straight through Int10 with registers set by hand. The adapter is built first in each test
 * because the BIOS holds a reference to it.
 */
#include "platform/pc/video_bios.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(VideoBios, CursorShapeReachesTheAdapter) {
  TextVideo video;
  VideoBios bios(video);
  // 26h is 20h + 6: bit 5 turns the cursor off, the low bits give the start line.
  bios.SetCursorShape(0x26, 7);
  EXPECT_TRUE(video.cursor_hidden());
  EXPECT_EQ(video.cursor_end(), 7);
  bios.SetCursorShape(5, 6);
  EXPECT_FALSE(video.cursor_hidden());
  EXPECT_EQ(video.cursor_start(), 5);
  EXPECT_EQ(video.cursor_end(), 6);
}

TEST(VideoBios, CursorPositionIsFromZeroOnTheWholeScreen) {
  TextVideo video;
  VideoBios bios(video);
  video.SetCursor(80, 25);
  VideoRegisters regs;
  regs.ah = 0x03;
  bios.Int10(regs);
  // The adapter counts from 1 and the registers from 0, so row 25, column 80 reads as 24 and 79.
  EXPECT_EQ(regs.dh, 24);
  EXPECT_EQ(regs.dl, 79);
  EXPECT_EQ(regs.ch, video.cursor_start());
  EXPECT_EQ(regs.cl, video.cursor_end());
  video.SetCursor(1, 1);
  auto pos = bios.GetCursorPosition();
  EXPECT_EQ(pos.row, 0);
  EXPECT_EQ(pos.column, 0);
}

TEST(VideoBios, WriteCharAttrFillsCellsFromTheCursorWithoutMovingIt) {
  TextVideo video;
  VideoBios bios(video);
  video.SetCursor(79, 3);
  bios.WriteCharAttr('Z', 0x1E, 3);
  EXPECT_EQ(video.Char(79, 3), 'Z');
  EXPECT_EQ(video.Attr(79, 3), 0x1E);
  EXPECT_EQ(video.Char(80, 3), 'Z');
  EXPECT_EQ(video.Char(1, 4), 'Z');
  EXPECT_EQ(video.Attr(1, 4), 0x1E);
  EXPECT_EQ(video.Char(2, 4), ' ');
  EXPECT_EQ(video.cursor_col(), 79);
  EXPECT_EQ(video.cursor_row(), 3);
}

TEST(VideoBios, WriteCharAttrStopsAtTheLastRowAndOnlyServesPageZero) {
  TextVideo video;
  VideoBios bios(video);
  video.SetCursor(80, 25);
  // One of the five cells fits: after column 80 the row becomes 26, past rows(), which ends the
  // loop.
  bios.WriteCharAttr('Q', 0x70, 5);
  EXPECT_EQ(video.Char(80, 25), 'Q');
  EXPECT_EQ(video.Char(1, 26), ' ');  // beyond the 25-row mode: untouched

  VideoRegisters regs;
  regs.ah = 0x09;
  regs.al = 'P';
  regs.bh = 1;
  regs.bl = 0x07;
  regs.set_cx(1);
  video.SetCursor(1, 1);
  bios.Int10(regs);
  EXPECT_EQ(video.Char(1, 1), ' ');
}

TEST(VideoBios, PaletteSetsBorderAndBlinkSwitch) {
  TextVideo video;
  VideoBios bios(video);
  bios.SetOverscan(4);
  EXPECT_EQ(video.border(), 4);
  bios.SetBlink(false);
  EXPECT_FALSE(video.blink_enabled());
  bios.SetBlink(true);
  EXPECT_TRUE(video.blink_enabled());

  VideoRegisters regs;
  regs.ah = 0x10;
  regs.al = 0x01;
  regs.bh = 0;
  bios.Int10(regs);
  EXPECT_EQ(video.border(), 0);
}

}  // namespace
}  // namespace pc
