#include "kit/input/key_sequence.h"

#include <vector>

#include "platform/pc/terminal_keys.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using text::kEsc;

bool ParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}

bool FinalByte(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

}  // namespace

SequenceShape ShapeOf(std::string_view seq) {
  if (seq.size() < 2) return SequenceShape::kOpen;
  if (seq[1] == kEsc) return SequenceShape::kBroken;  // the next sequence begins
  if (seq[1] != '[' && seq[1] != 'O') return SequenceShape::kWhole;
  if (seq.size() > kMaxKeySequence) return SequenceShape::kBroken;
  for (std::size_t i = 2; i < seq.size(); ++i) {
    auto b = static_cast<unsigned char>(seq[i]);
    if (FinalByte(b)) return i + 1 == seq.size() ? SequenceShape::kWhole : SequenceShape::kBroken;
    if (!ParameterOrIntermediate(b)) return SequenceShape::kBroken;
  }
  return SequenceShape::kOpen;
}

std::uint8_t KeyOfSequence(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != kEsc || ShapeOf(seq) != SequenceShape::kWhole) return 0;
  const auto final_byte = static_cast<std::uint8_t>(seq.back());
  const std::string_view body = seq.substr(2, seq.size() - 3);
  for (char c : body)
    if (c != ';' && (c < '0' || c > '9')) return 0;  // private or intermediate: no key
  const std::vector<int> params = pc::terminal::Params(body);
  if (seq[1] == 'O') return pc::terminal::LetterKeyScan(final_byte, pc::terminal::Mods(params, 0));
  if (final_byte == '~')
    return pc::terminal::TildeKeyScan(params[0], pc::terminal::Mods(params, 1));
  // CSI 1;5A is Ctrl-Up; a first parameter other than 1 (or none) is no key.
  // A cursor report (CSI r;1 R) has the form of a modifier that says "none": no key.
  if (params[0] > 1 || (params.size() == 2 && params[1] == 1)) return 0;
  return pc::terminal::LetterKeyScan(final_byte, pc::terminal::Mods(params, 1));
}

bool IsCursorReport(std::string_view seq) {
  if (seq.size() < 6 || seq[1] != '[' || seq.back() != 'R') return false;
  const std::string_view body = seq.substr(2, seq.size() - 3);
  const std::size_t semicolon = body.find(';');
  if (semicolon == 0 || semicolon == std::string_view::npos || semicolon + 1 == body.size())
    return false;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (i != semicolon && (body[i] < '0' || body[i] > '9')) return false;
  return true;
}

}  // namespace kit
