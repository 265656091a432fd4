#include "kit/files/plain_line.h"

#include <array>
#include <cstdint>

#include "kit/output/expand_codes.h"
#include "text/control_chars.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {
namespace {

// What ends the quick look (a line feed or a code start) and an ESC.
constexpr std::uint8_t kNotPlain = 1;
constexpr std::uint8_t kChunkStart = 2;
constexpr std::array<std::uint8_t, 256> kLineClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c)
    if (MayStartCode(static_cast<std::uint8_t>(c))) t[c] = kNotPlain;
  t[text::kLf] = kNotPlain;
  t[text::kEsc] = kChunkStart;
  return t;
}();

// The chunks so far: where the last one started and how many there are.
struct Chunks {
  std::size_t start = 0;
  int count = 1;
  // An ESC at `at` starts a chunk; false where the one before is too long.
  bool StartAt(std::size_t at, std::size_t limit) {
    if (at - start >= limit) return false;
    start = at;
    ++count;
    return true;
  }
  int End(std::size_t size, std::size_t limit) const { return size - start >= limit ? 0 : count; }
};

// The characters of `line` from `from` on, one by one.
int ScanFrom(std::string_view line, std::size_t from, Chunks chunks, std::size_t limit) {
  for (std::size_t i = from; i < line.size(); ++i) {
    std::uint8_t k = kLineClass[static_cast<std::uint8_t>(line[i])];
    if (k == 0) continue;
    if (k == kNotPlain || !chunks.StartAt(i, limit)) return 0;
  }
  return chunks.End(line.size(), limit);
}

}  // namespace

int PlainLineChunksByCharacter(std::string_view line, std::size_t limit) {
  return ScanFrom(line, 0, Chunks{}, limit);
}

#if defined(__SSE2__)
// Sixteen characters at a time: one compare for each character that ends the look, one
// for ESC, whose places are then taken one by one from the mask.
int PlainLineChunks(std::string_view line, std::size_t limit) {
  const __m128i lf = _mm_set1_epi8(static_cast<char>(text::kLf));
  const __m128i esc = _mm_set1_epi8(static_cast<char>(text::kEsc));
  const __m128i code0 = _mm_set1_epi8(kCodeStarts[0]);
  const __m128i code1 = _mm_set1_epi8(kCodeStarts[1]);
  const __m128i code2 = _mm_set1_epi8(kCodeStarts[2]);
  static_assert(kCodeStarts.size() == 3);
  Chunks chunks;
  std::size_t i = 0;
  for (; i + 16 <= line.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, code0)),
                                _mm_or_si128(_mm_cmpeq_epi8(v, code1), _mm_cmpeq_epi8(v, code2)));
    if (_mm_movemask_epi8(stop) != 0) return 0;
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, esc))); m != 0;
         m &= m - 1) {
      if (!chunks.StartAt(i + static_cast<std::size_t>(__builtin_ctz(m)), limit)) return 0;
    }
  }
  return ScanFrom(line, i, chunks, limit);
}
#else
int PlainLineChunks(std::string_view line, std::size_t limit) {
  return PlainLineChunksByCharacter(line, limit);
}
#endif

}  // namespace kit
