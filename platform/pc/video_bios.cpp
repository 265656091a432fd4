#include "platform/pc/video_bios.h"

namespace pc {

namespace {
constexpr std::uint8_t kDisplayPage = 0;  // the only page of the door's text mode
}

void VideoBios::Int10(VideoRegisters& regs) {
  switch (static_cast<VideoFunction>(regs.ah)) {
    case VideoFunction::kSetCursorShape:
      video_.SetCursorShape(regs.ch, regs.cl);
      return;
    case VideoFunction::kGetCursorPosition:
      // Page 0 is the only one there is; any page reads its cursor.
      regs.dh = static_cast<std::uint8_t>(video_.cursor_row() - 1);
      regs.dl = static_cast<std::uint8_t>(video_.cursor_col() - 1);
      regs.ch = video_.cursor_start();
      regs.cl = video_.cursor_end();
      return;
    case VideoFunction::kWriteCharAttr:
      WriteCells(regs);
      return;
    case VideoFunction::kPalette:
      Palette(regs);
      return;
  }
}

// The cells run on from the cursor through video memory, over the row's end onto the
// next rows and no further than the last row; the cursor does not move.
void VideoBios::WriteCells(const VideoRegisters& regs) {
  if (regs.bh != kDisplayPage) return;
  int col = video_.cursor_col();
  int row = video_.cursor_row();
  for (std::uint16_t i = 0; i < regs.cx() && row <= video_.rows(); ++i) {
    video_.Put(col, row, regs.al, regs.bl);
    if (++col > TextVideo::kColumns) {
      col = 1;
      ++row;
    }
  }
}

void VideoBios::Palette(VideoRegisters& regs) {
  switch (static_cast<PaletteFunction>(regs.al)) {
    case PaletteFunction::kSetOverscan:
      video_.SetBorder(regs.bh);
      return;
    case PaletteFunction::kToggleBlink:
      video_.SetBlinkEnabled(regs.bl != 0);
      return;
  }
}

void VideoBios::SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  VideoRegisters regs;
  regs.ah = static_cast<std::uint8_t>(VideoFunction::kSetCursorShape);
  regs.ch = start_line;
  regs.cl = end_line;
  Int10(regs);
}

VideoBios::CursorPosition VideoBios::GetCursorPosition() {
  VideoRegisters regs;
  regs.ah = static_cast<std::uint8_t>(VideoFunction::kGetCursorPosition);
  regs.bh = kDisplayPage;
  Int10(regs);
  return {regs.dh, regs.dl};
}

void VideoBios::WriteCharAttr(std::uint8_t ch, std::uint8_t attr, std::uint16_t count) {
  VideoRegisters regs;
  regs.ah = static_cast<std::uint8_t>(VideoFunction::kWriteCharAttr);
  regs.al = ch;
  regs.bh = kDisplayPage;
  regs.bl = attr;
  regs.set_cx(count);
  Int10(regs);
}

void VideoBios::SetOverscan(std::uint8_t colour) {
  VideoRegisters regs;
  regs.ah = static_cast<std::uint8_t>(VideoFunction::kPalette);
  regs.al = static_cast<std::uint8_t>(PaletteFunction::kSetOverscan);
  regs.bh = colour;
  Int10(regs);
}

void VideoBios::SetBlink(bool blink) {
  VideoRegisters regs;
  regs.ah = static_cast<std::uint8_t>(VideoFunction::kPalette);
  regs.al = static_cast<std::uint8_t>(PaletteFunction::kToggleBlink);
  regs.bl = blink ? 1 : 0;
  Int10(regs);
}

}  // namespace pc
