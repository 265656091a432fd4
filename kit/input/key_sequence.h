// A caller's escape sequence as read so far, from its ESC: whether it is whole, and the
// PC key it stands for. CSI sequences run to their final byte, SS3 ones to their final
// letter; ESC with any other byte is a two-byte sequence, but a second ESC begins a
// sequence of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit {

// Longer sequences are no key of any terminal: they end there.
inline constexpr std::size_t kMaxKeySequence = 32;

enum class SequenceShape {
  kOpen,    // more bytes may follow
  kWhole,   // a whole sequence
  kBroken,  // the last byte cannot go on with it (a control byte, or one too many)
};

SequenceShape ShapeOf(std::string_view seq);
// The scan code of a whole sequence (ESC [ A, ESC O P, ESC [ 5 ~ ...), or 0 when it is no
// key this kit knows.
std::uint8_t KeyOfSequence(std::string_view seq);
// Whether a whole sequence is a terminal's cursor report, ESC [ row ; column R.
bool IsCursorReport(std::string_view seq);

}  // namespace kit
