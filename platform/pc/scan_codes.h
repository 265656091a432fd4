// PC keyboard scan codes of the extended keys, as the BIOS keyboard service returns them
// with character 0 (enhanced keyboard set).
#pragma once

#include <cstdint>

namespace pc::scan {

// Function keys: plain, Shift, Ctrl and Alt F1..F10 are each ten codes in a row.
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kShiftF1 = 0x54;
inline constexpr std::uint8_t kCtrlF1 = 0x5E;
inline constexpr std::uint8_t kAltF1 = 0x68;
inline constexpr std::uint8_t kF2 = kF1 + 1;
inline constexpr std::uint8_t kF3 = kF1 + 2;
inline constexpr std::uint8_t kF4 = kF1 + 3;
inline constexpr std::uint8_t kF5 = kF1 + 4;
inline constexpr std::uint8_t kF6 = kF1 + 5;
inline constexpr std::uint8_t kF7 = kF1 + 6;
inline constexpr std::uint8_t kF8 = kF1 + 7;
inline constexpr std::uint8_t kF9 = kF1 + 8;
inline constexpr std::uint8_t kF10 = kF1 + 9;
inline constexpr std::uint8_t kShiftF10 = kShiftF1 + 9;
inline constexpr std::uint8_t kCtrlF10 = kCtrlF1 + 9;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kShiftF11 = 0x87;
inline constexpr std::uint8_t kShiftF12 = 0x88;
inline constexpr std::uint8_t kCtrlF11 = 0x89;
inline constexpr std::uint8_t kCtrlF12 = 0x8A;
inline constexpr std::uint8_t kAltF11 = 0x8B;
inline constexpr std::uint8_t kAltF12 = 0x8C;

// The grey cursor block.
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;

inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
inline constexpr std::uint8_t kCtrlUp = 0x8D;
inline constexpr std::uint8_t kCtrlDown = 0x91;
inline constexpr std::uint8_t kCtrlIns = 0x92;
inline constexpr std::uint8_t kCtrlDel = 0x93;

inline constexpr std::uint8_t kAltHome = 0x97;
inline constexpr std::uint8_t kAltUp = 0x98;
inline constexpr std::uint8_t kAltPgUp = 0x99;
inline constexpr std::uint8_t kAltLeft = 0x9B;
inline constexpr std::uint8_t kAltRight = 0x9D;
inline constexpr std::uint8_t kAltEnd = 0x9F;
inline constexpr std::uint8_t kAltDown = 0xA0;
inline constexpr std::uint8_t kAltPgDn = 0xA1;
inline constexpr std::uint8_t kAltIns = 0xA2;
inline constexpr std::uint8_t kAltDel = 0xA3;

inline constexpr std::uint8_t kShiftTab = 0x0F;

// Alt with a digit: Alt-1..Alt-9 are 78h..80h, Alt-0 is 81h.
inline constexpr std::uint8_t kAlt1 = 0x78;
inline constexpr std::uint8_t kAlt9 = kAlt1 + 8;
inline constexpr std::uint8_t kAlt0 = 0x81;

// The scan code of Alt with a printable key (letters in either case, digits and the
// punctuation keys that have one), or 0 when the PC has no such key.
constexpr std::uint8_t AltKey(std::uint8_t ch) {
  // Scan codes of A..Z: the key positions on the PC keyboard.
  constexpr std::uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  if (ch == '0') return kAlt0;
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(kAlt1 + (ch - '1'));
  switch (ch) {
    case '-':
      return 0x82;
    case '=':
      return 0x83;
    case '[':
      return 0x1A;
    case ']':
      return 0x1B;
    case ';':
      return 0x27;
    case '\'':
      return 0x28;
    case '`':
      return 0x29;
    case '\\':
      return 0x2B;
    case ',':
      return 0x33;
    case '.':
      return 0x34;
    case '/':
      return 0x35;
    default:
      return 0;
  }
}

// Alt with the letters the sysop keys use.
inline constexpr std::uint8_t kAltA = AltKey('A'), kAltC = AltKey('C'), kAltF = AltKey('F'),
                              kAltG = AltKey('G'), kAltH = AltKey('H'), kAltI = AltKey('I'),
                              kAltM = AltKey('M'), kAltQ = AltKey('Q'), kAltR = AltKey('R'),
                              kAltS = AltKey('S'), kAltV = AltKey('V'), kAltX = AltKey('X');

}  // namespace pc::scan
