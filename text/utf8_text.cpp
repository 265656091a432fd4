#include "text/utf8_text.h"

#include <optional>

#include "text/cp437.h"

namespace text {
namespace {

constexpr char kNoGlyph = '?';

struct Lead {
  int extra;       // continuation bytes that follow
  char32_t bits;   // the lead byte's share of the code point
  char32_t least;  // the smallest code point of this length (shorter forms are malformed)
};

std::optional<Lead> LeadOf(unsigned char b) {
  if (b < 0x80) return Lead{0, b, 0};
  if ((b & 0xE0) == 0xC0) return Lead{1, b & 0x1Fu, 0x80};
  if ((b & 0xF0) == 0xE0) return Lead{2, b & 0x0Fu, 0x800};
  if ((b & 0xF8) == 0xF0) return Lead{3, b & 0x07u, 0x10000};
  return std::nullopt;
}

// The code point of the well-formed sequence at `at` and its length; none when the
// sequence is malformed.
std::optional<char32_t> CodePointAt(std::string_view s, std::size_t at, std::size_t& length) {
  const std::optional<Lead> lead = LeadOf(static_cast<unsigned char>(s[at]));
  if (!lead || at + lead->extra >= s.size()) return std::nullopt;
  char32_t cp = lead->bits;
  for (int k = 1; k <= lead->extra; ++k) {
    const auto b = static_cast<unsigned char>(s[at + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < lead->least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  length = 1 + lead->extra;
  return cp;
}

}  // namespace

Str FromUtf8(std::string_view utf8) {
  Str out;
  std::size_t i = 0;
  while (i < utf8.size() && out.size() < Str::capacity()) {
    // A malformed sequence costs its first byte only: what follows is read afresh.
    std::size_t length = 1;
    const std::optional<char32_t> cp = CodePointAt(utf8, i, length);
    i += length;
    const std::optional<unsigned char> byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : kNoGlyph);
  }
  return out;
}

}  // namespace text
