#include "platform/host/line/utf8_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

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
  EXPECT_EQ(In(f, "\xF8\xFF"), "??");
}

TEST(Utf8Filter, SequenceSplitAcrossFeedsResumes) {
  Utf8Filter f;
  EXPECT_EQ(In(f, "a\xE2"), "a");
  EXPECT_EQ(In(f, "\x96"), "");
  EXPECT_EQ(In(f,
               "\x88"
               "b"),
            "\xDB"
            "b");
}

// Feeds the caller's bytes in chunks and logs one line per chunk of what the door receives:
// "door a 8 13", printable ASCII as itself, every other byte in decimal.
std::vector<std::string> DoorLog(Utf8Filter& f, const std::vector<std::string>& chunks) {
  std::vector<std::string> log;
  for (const std::string& chunk : chunks) {
    std::string door = In(f, chunk);
    if (door.empty()) continue;
    std::string line = "door";
    for (unsigned char c : door)
      line +=
          ' ' + (c > 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::to_string(c));
    log.push_back(line);
  }
  return log;
}

TEST(Utf8Filter, DelIsBackspaceAndCrLfOrCrNulIsOneEnterAlsoWhenSplit) {
  Utf8Filter f;
  EXPECT_EQ(DoorLog(f, {"tpyo\x7f\x7f\x7f", "ypo\r", "\n", std::string("x\r\0y\r", 5),
                        std::string("\0", 1), "\r\r\n\n"}),
            (std::vector<std::string>{"door t p y o 8 8 8", "door y p o 13", "door x 13 y 13",
                                      "door 13 13 10"}));
}

// Only the byte right after CR makes a line end: a character between them does not.
TEST(Utf8Filter, ACharacterBetweenCrAndLfKeepsTheLf) {
  Utf8Filter f;
  EXPECT_EQ(DoorLog(f, {"\r\u00E9\n", "\r\x80\n"}),
            (std::vector<std::string>{"door 13 130 10", "door 13 ? 10"}));
}

TEST(Utf8Filter, BehindATelnetFilterTheKeysComeAsTheyWereSent) {
  Utf8Filter f(Utf8Filter::Keys::kAsSent);
  EXPECT_EQ(DoorLog(f, {std::string("a\x7f\r\n\r\0", 6)}),
            (std::vector<std::string>{"door a 127 13 10 13 0"}));
}

// Writes the door's output in chunks and returns what reached the wire, chunk by chunk.
std::vector<std::string> Out(Utf8Filter& f, const std::vector<std::string>& chunks) {
  std::vector<std::string> wire;
  for (const std::string& chunk : chunks) {
    std::string out;
    f.ToWire(chunk, out);
    wire.push_back(out);
  }
  return wire;
}

TEST(Utf8Filter, AClearScreenHomesTheCursorAsOnAPcAlsoWhenSplit) {
  Utf8Filter f;
  EXPECT_EQ(Out(f, {"a\x1b[2Jb"}), (std::vector<std::string>{"a\x1b[2J\x1b[Hb"}));
  EXPECT_EQ(Out(f, {"\x1b", "[2", "J", "\xC4"}),
            (std::vector<std::string>{"\x1b", "[2", "J\x1b[H", "\u2500"}));
  EXPECT_EQ(Out(f, {"\x1b\x1b[2J\x1b[2J"}),
            (std::vector<std::string>{"\x1b\x1b[2J\x1b[H\x1b[2J\x1b[H"}));
  // Other erases, and a clear cut short, are left as they are.
  EXPECT_EQ(Out(f, {"\x1b[2K\x1b[0J\x1b[J\x1b[22J\x1b[2", "m"}),
            (std::vector<std::string>{"\x1b[2K\x1b[0J\x1b[J\x1b[22J\x1b[2", "m"}));
}

TEST(Utf8Filter, EveryUpperHalfByteRoundTrips) {
  Utf8Filter out, in;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string wire;
    out.ToWire(std::string(1, static_cast<char>(b)), wire);
    EXPECT_EQ(In(in, wire), std::string(1, static_cast<char>(b))) << b;
  }
}

}  // namespace
}  // namespace host
