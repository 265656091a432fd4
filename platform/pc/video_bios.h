// The video BIOS on interrupt 10h, the services the door uses: cursor shape (01h), cursor
// position of page 0 (03h), write character and attribute at the cursor (09h) and the
// palette functions for the overscan (border) colour and the blink switch (10h/01h,
// 10h/03h). It keeps no state of its own: everything lives in the text video adapter.
#pragma once

#include <cstdint>

#include "platform/pc/text_video.h"

namespace pc {

// The register block of an interrupt 10h call, as the caller fills it and the BIOS
// leaves it.
struct VideoRegisters {
  std::uint8_t ah = 0, al = 0;
  std::uint8_t bh = 0, bl = 0;
  std::uint8_t ch = 0, cl = 0;
  std::uint8_t dh = 0, dl = 0;
  std::uint16_t cx() const { return static_cast<std::uint16_t>(ch << 8 | cl); }
  void set_cx(std::uint16_t v) {
    ch = static_cast<std::uint8_t>(v >> 8);
    cl = static_cast<std::uint8_t>(v & 0xFF);
  }
};

enum class VideoFunction : std::uint8_t {
  kSetCursorShape = 0x01,     // CH start line (bit 5: cursor off), CL end line
  kGetCursorPosition = 0x03,  // BH page; out DH row, DL column (from 0), CH/CL shape
  kWriteCharAttr = 0x09,      // AL character, BH page, BL attribute, CX count
  kPalette = 0x10,            // AL subfunction
};

enum class PaletteFunction : std::uint8_t {
  kSetOverscan = 0x01,  // BH colour
  kToggleBlink = 0x03,  // BL 1: bit 7 blinks, 0: bit 7 selects a bright background
};

class VideoBios {
 public:
  explicit VideoBios(TextVideo& video) : video_(video) {}

  // Interrupt 10h: the function in AH; functions the door does not use do nothing.
  void Int10(VideoRegisters& regs);

  // The same services with their arguments named; each fills the registers and calls
  // Int10, so both ways behave alike.
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
  struct CursorPosition {
    int row = 0;     // from 0, on the whole screen
    int column = 0;  // from 0
  };
  CursorPosition GetCursorPosition();
  void WriteCharAttr(std::uint8_t ch, std::uint8_t attr, std::uint16_t count);
  void SetOverscan(std::uint8_t colour);
  void SetBlink(bool blink);

 private:
  void Palette(VideoRegisters& regs);
  void WriteCells(const VideoRegisters& regs);

  TextVideo& video_;
};

}  // namespace pc
