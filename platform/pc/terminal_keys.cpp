#include "platform/pc/terminal_keys.h"

#include <array>

#include "platform/pc/scan_codes.h"

namespace pc::terminal {
namespace {

struct CursorKey {
  std::uint8_t plain, ctrl, alt;
};

enum CursorIndex { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };

constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
    {scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
    {scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {scan::kDel, scan::kCtrlDel, scan::kAltDel},
}};

// The BIOS reports Alt before Ctrl before Shift; the grey cursor keys ignore Shift.
std::uint8_t CursorScan(CursorIndex key, int mods) {
  const CursorKey& k = kCursorKeys[key];
  if (mods & (kAlt | kMeta)) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  return k.plain;
}

}  // namespace

std::uint8_t FunctionScan(int n, int mods) {
  bool alt = mods & (kAlt | kMeta), ctrl = mods & kCtrl, shift = mods & kShift;
  if (n >= 1 && n <= 10) {
    std::uint8_t base = alt     ? scan::kAltF1
                        : ctrl  ? scan::kCtrlF1
                        : shift ? scan::kShiftF1
                                : scan::kF1;
    return static_cast<std::uint8_t>(base + n - 1);
  }
  if (n == 11)
    return alt ? scan::kAltF11 : ctrl ? scan::kCtrlF11 : shift ? scan::kShiftF11 : scan::kF11;
  if (n == 12)
    return alt ? scan::kAltF12 : ctrl ? scan::kCtrlF12 : shift ? scan::kShiftF12 : scan::kF12;
  return 0;
}

std::vector<int> Params(std::string_view seq) {
  std::vector<int> params{0};
  for (char c : seq) {
    if (c == ';') {
      params.push_back(0);
    } else if (c >= '0' && c <= '9' && params.back() < 10000) {
      params.back() = params.back() * 10 + (c - '0');
    }
  }
  return params;
}

int Mods(const std::vector<int>& params, std::size_t index) {
  if (index >= params.size() || params[index] < 1) return 0;
  return params[index] - 1;
}

std::uint8_t LetterKeyScan(std::uint8_t final_byte, int mods) {
  switch (final_byte) {
    case 'A':
      return CursorScan(kUp, mods);
    case 'B':
      return CursorScan(kDown, mods);
    case 'C':
      return CursorScan(kRight, mods);
    case 'D':
      return CursorScan(kLeft, mods);
    case 'H':
      return CursorScan(kHome, mods);
    case 'F':
      return CursorScan(kEnd, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionScan(final_byte - 'P' + 1, mods);
    default:
      return 0;
  }
}

std::uint8_t TildeKeyScan(int n, int mods) {
  switch (n) {
    case 1:
    case 7:
      return CursorScan(kHome, mods);
    case 2:
      return CursorScan(kIns, mods);
    case 3:
      return CursorScan(kDel, mods);
    case 4:
    case 8:
      return CursorScan(kEnd, mods);
    case 5:
      return CursorScan(kPgUp, mods);
    case 6:
      return CursorScan(kPgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionScan(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionScan(n - 11, mods);
    case 23:
    case 24:
      return FunctionScan(n - 12, mods);
    default:
      return 0;
  }
}

}  // namespace pc::terminal
