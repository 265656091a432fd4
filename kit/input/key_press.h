// A door's key reader: the caller's keys as a PC keyboard gives them, the terminal's
// arrow, editing and function-key sequences decoded, and the sysop's keys beside them.
#pragma once

#include <cstdint>

#include "platform/pc/scan_codes.h"

namespace kit {

struct DoorRun;

/// One key as the door reads it. `ch != 0` is a character (code page 437); `ch == 0` is
/// an extended key and `scan` its PC scan code, one of `kit::keys`.
struct KeyPress {
  std::uint8_t ch;    ///< the character, or 0 for an extended key
  std::uint8_t scan;  ///< the extended key's scan code (with `ch` 0), else 0
};

/// The extended keys' scan codes, as `KeyPress::scan` gives them.
namespace keys {
inline constexpr std::uint8_t kUp = pc::scan::kUp;        ///< Up arrow
inline constexpr std::uint8_t kDown = pc::scan::kDown;    ///< Down arrow
inline constexpr std::uint8_t kLeft = pc::scan::kLeft;    ///< Left arrow
inline constexpr std::uint8_t kRight = pc::scan::kRight;  ///< Right arrow
inline constexpr std::uint8_t kHome = pc::scan::kHome;    ///< Home
inline constexpr std::uint8_t kEnd = pc::scan::kEnd;      ///< End
inline constexpr std::uint8_t kPgUp = pc::scan::kPgUp;    ///< Page Up
inline constexpr std::uint8_t kPgDn = pc::scan::kPgDn;    ///< Page Down
inline constexpr std::uint8_t kIns = pc::scan::kIns;      ///< Insert
inline constexpr std::uint8_t kDel = pc::scan::kDel;      ///< Delete
inline constexpr std::uint8_t kF1 = pc::scan::kF1;        ///< F1
inline constexpr std::uint8_t kF2 = pc::scan::kF2;        ///< F2
inline constexpr std::uint8_t kF3 = pc::scan::kF3;        ///< F3
inline constexpr std::uint8_t kF4 = pc::scan::kF4;        ///< F4
inline constexpr std::uint8_t kF5 = pc::scan::kF5;        ///< F5
inline constexpr std::uint8_t kF6 = pc::scan::kF6;        ///< F6
inline constexpr std::uint8_t kF7 = pc::scan::kF7;        ///< F7
inline constexpr std::uint8_t kF8 = pc::scan::kF8;        ///< F8
inline constexpr std::uint8_t kF9 = pc::scan::kF9;        ///< F9
inline constexpr std::uint8_t kF10 = pc::scan::kF10;      ///< F10
inline constexpr std::uint8_t kF11 = pc::scan::kF11;      ///< F11
inline constexpr std::uint8_t kF12 = pc::scan::kF12;      ///< F12
}  // namespace keys

/// Waits for the next key from the caller or the sysop and returns it.
///
/// The wait is `WaitKey`'s: the caller's time, carrier and inactivity are watched and
/// end the run as at any prompt. The caller's terminal keys arrive decoded: `ESC [ A..D`
/// and `ESC O A..D` (arrows), `ESC [ H` / `ESC [ F` (Home, End), `ESC [ n ~` (Home, Ins,
/// Del, End, PgUp, PgDn, F1..F12), `ESC O P..S` (F1..F4), also when a sequence arrives
/// split across reads. An ESC with nothing after it within a short wait is the ESC key
/// (`ch` 27); a sequence that is no known key is given as its characters, one per call.
/// A NUL from the caller is no key. The sysop's extended keys go to the sysop-key
/// actions first (F1 chat, Alt-H hang-up, ...); a key with an action never reaches the
/// door, every other one (the arrows included) does, as from the caller.
KeyPress ReadKeyPress(DoorRun& run);

}  // namespace kit
