/*
 * Feeds Utf8Filter in both directions and compares exact bytes: code page 437 to UTF-8, UTF-8
 * back, malformed input, and sequences cut between feeds. The incoming cases go through In, which
 * also checks that the filter sends no answer to the wire.
 */
#include "platform/host/utf8_filter.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The filter is taken by reference, so a sequence left unfinished by one call carries on in the
// next.
std::string In(Utf8Filter& f, std::string_view wire) {
  std::string door, answers;
  f.FromWire(wire, door, answers);
  EXPECT_EQ(answers, "");
  return door;
}

TEST(Utf8Filter, Cp437GoesOutAsUtf8AndControlsStayAsTheyAre) {
  Utf8Filter f;
  std::string out;
  f.ToWire("\x1b[1mA\xC4\xDB\xFE\r\n\x07\x08", out);
  EXPECT_EQ(out, "\x1b[1mA\u2500\u2588\u25A0\r\n\x07\x08");
}

TEST(Utf8Filter, Utf8ComesInAsCp437) {
  Utf8Filter f;
  EXPECT_EQ(In(f, "Gr\u00FC\u00DFe \u2591\r"),
            "Gr\x81\xE1"
            "e \xB0\r");
}

TEST(Utf8Filter, CharactersThePcSetLacksAndMalformedSequencesBecomeQuestionMarks) {
  Utf8Filter f;
  EXPECT_EQ(In(f, "\u20AC"), "?");        // euro sign
  EXPECT_EQ(In(f, "\u263A"), "?");        // a glyph of a control byte is not the byte
  // Decoded loosely, C0 9B would give 1B; both bytes together become one question mark.
  EXPECT_EQ(In(f, "\xC0\x9B"), "?");      // overlong ESC does not become ESC
  EXPECT_EQ(In(f, "\xED\xA0\x80"), "?");  // surrogate
  EXPECT_EQ(In(f,
               "\x80"
               "a"),
            "?a");  // stray continuation
  EXPECT_EQ(In(f,
               "\xC3"
               "a"),
            "?a");  // cut short by ASCII
  // Neither byte can begin a sequence, so each gets its own mark.
  EXPECT_EQ(In(f, "\xF8\xFF"), "??");
}

TEST(Utf8Filter, SequenceSplitAcrossFeedsResumes) {
  Utf8Filter f;
  // E2 96 88 is U+2588, which is DB; nothing comes out until the third byte.
  EXPECT_EQ(In(f, "a\xE2"), "a");
  EXPECT_EQ(In(f, "\x96"), "");
  EXPECT_EQ(In(f,
               "\x88"
               "b"),
            "\xDB"
            "b");
}

TEST(Utf8Filter, EveryUpperHalfByteRoundTrips) {
  // One pair of filters serves all 128 bytes, so state left over from one would spoil the next.
  Utf8Filter out, in;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string wire;
    out.ToWire(std::string(1, static_cast<char>(b)), wire);
    EXPECT_EQ(In(in, wire), std::string(1, static_cast<char>(b))) << b;
  }
}

}  // namespace
}  // namespace host
