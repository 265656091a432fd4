// The keys of today's terminals (VT220 and xterm sequences) as PC scan codes: one table
// for the sysop's terminal and for the caller's, and the one wait that tells a lone ESC
// from the start of a sequence on both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::terminal {

// How long an ESC waits for the rest of a sequence before it counts as the ESC key.
inline constexpr double kEscWaitMs = 50;

// Modifier bits of an xterm-style parameter (its value - 1).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kMeta = 8;

// Numeric parameters of a sequence: "21;5" gives {21, 5}; an empty one is 0.
std::vector<int> Params(std::string_view seq);
// The modifier bits of the parameter at `index` (1 = none, 2 = Shift, 5 = Ctrl...).
int Mods(const std::vector<int>& params, std::size_t index);

// The scan code of a letter final (CSI A, SS3 P...), or 0 when the final is no such key:
// A..D the arrows, H and F Home and End, P..S F1..F4.
std::uint8_t LetterKeyScan(std::uint8_t final_byte, int mods);
// The scan code of CSI n ~ (the VT220 editing and function keys), or 0.
std::uint8_t TildeKeyScan(int n, int mods);
// F1..F12 with modifiers, or 0 for another number.
std::uint8_t FunctionScan(int n, int mods);

}  // namespace pc::terminal
