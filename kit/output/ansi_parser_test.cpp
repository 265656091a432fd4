/*
 * Feeds strings to the escape parser and compares the events its sink receives, logged as one
 * string in order of arrival. The plain recorder exercises the parser's own paths; the two sinks
 * derived from it add a Whole or a Plain call, which the parser detects at compile time, so their
 * tests run other branches of the same loop. The sequence still open between feeds lives in a
 * `pending` string owned by the test, which starts empty for each case and is checked at the end
 * for what is left in it.
 */
#include "kit/output/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kit {
namespace {

// Each event as one line: T text, C char, L literal, S final and parameters.
struct Recorder {
  // The bar after each event makes the call boundaries visible: a run given in two calls logs
  // differently from the same run given in one.
  std::string log;
  void Text(std::string_view s) { log += "T" + std::string(s) + "|"; }
  void Char(std::uint8_t ch) { log += "C" + std::to_string(ch) + "|"; }
  void Literal(std::string_view s) { log += "L" + std::string(s) + "|"; }
  // The parameters may be a view into `pending`, which the parser clears after this call, so they
  // are copied into the log at once.
  void Sequence(std::uint8_t final_char, std::string_view params) {
    log += "S" + std::string(1, static_cast<char>(final_char)) + std::string(params) + "|";
  }
};

struct Case {
  const char* name;
  // Each string is one AnsiParse call, so the places where the stream is split are part of the
  // case.
  std::vector<std::string> feeds;
  std::string events;
  std::size_t left_open = 0;  // bytes of a sequence still open after the feeds
};

TEST(AnsiParser, StreamsGiveTheirEvents) {
  const std::string e = "\x1b";
  // ESC and "[" make 2 bytes and the digits 48, which is the longest sequence that may stay open.
  // One more digit turns all 51 bytes into text, and an "m" after that is plain text too.
  const std::string long_field = e + "[" + std::string(48, '1');  // 50 bytes: still open
  const std::vector<Case> cases = {
      {"plain run is one call", {"hello world"}, "Thello world|"},
      {"controls come one by one", {"a\r\n\x07\tb"}, "Ta|C13|C10|C7|C9|Tb|"},
      {"whole sequence", {e + "[1;31mX"}, "Sm1;31|TX|"},
      {"no parameters", {e + "[H" + e + "[s" + e + "[u"}, "SH|Ss|Su|"},
      {"empty fields are kept raw", {e + "[;;5;m"}, "Sm;;5;|"},
      {"long field is given raw", {e + "[123;4H"}, "SH123;4|"},
      {"split inside the parameters", {e + "[1", ";3", "1m"}, "Sm1;31|"},
      {"split after ESC", {"ab" + e, "[2J"}, "Tab|SJ2|"},
      {"split at every byte", {e, "[", "3", "C", "x"}, "SC3|Tx|"},
      {"cut off at the end", {"a" + e + "[12"}, "Ta|", 4},
      {"unknown final", {e + "[5zok"}, "L" + e + "[5z|Tok|"},
      {"letter right after ESC", {e + "Mx"}, "L" + e + "M|Tx|"},
      {"stray ESC before ESC", {e + e + "[m"}, "L" + e + e + "|T[m|"},
      {"ESC inside a sequence", {e + "[1" + e + "[2A"}, "L" + e + "[1" + e + "|T[2A|"},
      {"second [ ends it", {e + "[1[A"}, "L" + e + "[1[|TA|"},
      {"high byte ends it", {e + "[1\xb0"}, "L" + e + "[1\xb0|"},
      {"fifty bytes stay open", {long_field}, "", 50},
      {"fifty bytes then a command", {long_field + "m"}, "Sm" + std::string(48, '1') + "|"},
      {"fifty-one bytes are text", {long_field + "1m"}, "L" + long_field + "1|Tm|"},
      {"over-long split", {long_field, "1", "m"}, "L" + long_field + "1|Tm|"},
  };
  for (const Case& c : cases) {
    // Declared outside the feed loop so that an open sequence survives from one feed to the next.
    text::Str pending;
    Recorder r;
    for (const std::string& feed : c.feeds) AnsiParse(pending, feed, r);
    EXPECT_EQ(r.log, c.events) << c.name;
    EXPECT_EQ(pending.size(), c.left_open) << c.name;
  }
}

// Byte by byte every character outside a sequence is a Char; sequences end the same way.
TEST(AnsiParser, CharByCharGivesTheSameSequences) {
  const std::string stream = "a\x1b[1;5mb\x1b[9q\x1b\x1b";
  text::Str pending;
  Recorder r;
  for (char ch : stream) AnsiParseChar(pending, static_cast<std::uint8_t>(ch), r);
  // Outside a sequence even a plain letter is a Char here, "a" giving C97 where AnsiParse would
  // give Ta. "q" is no command, so that sequence comes back as a literal.
  EXPECT_EQ(r.log, "C97|Sm1;5|C98|L\x1b[9q|L\x1b\x1b|");
  // The second ESC closed the sequence as text without opening a new one.
  EXPECT_TRUE(pending.empty());
}

// A sink that reads "ESC [ 1 m" on its own: the parser leaves it that, split or not
// whole, and everything else, as ever.
struct TakesBold : Recorder {
  // The result is how far the parser moves on, so it must equal the bytes taken. A feed that ends
  // early gives a shorter piece, which does not match and is left to the parser.
  std::size_t Whole(std::string_view s) {
    if (s.substr(0, 4) != "\x1b[1m") return 0;
    log += "W|";
    return 4;
  }
};

TEST(AnsiParser, ASinkTakesTheWholeSequencesItReadsItself) {
  const std::string e = "\x1b";
  // Whole is asked only when no sequence is open. In the split case "ESC [ 1" is cut off, so the
  // parser collects it and reports Sm1 itself once "m" arrives.
  const std::vector<Case> cases = {
      {"taken", {"a" + e + "[1mb"}, "Ta|W|Tb|"},
      {"left to the parser", {e + "[2m" + e + "[1;1m"}, "Sm2|Sm1;1|"},
      {"after a control", {"\r" + e + "[1m"}, "C13|W|"},
      {"split is not whole", {e + "[1", "m"}, "Sm1|"},
      {"inside an open sequence", {e, e + "[1m"}, "L" + e + e + "|T[1m|"},
  };
  for (const Case& c : cases) {
    text::Str pending;
    TakesBold r;
    for (const std::string& feed : c.feeds) AnsiParse(pending, feed, r);
    EXPECT_EQ(r.log, c.events) << c.name;
    EXPECT_EQ(pending.size(), c.left_open) << c.name;
  }
}

// A sink that draws plain runs as it finds their end: the parser goes on after them.
struct TakesPlain : Recorder {
  // The view runs to the end of the feed, past the plain characters, so the sink must find the end
  // of the run itself. The parser calls this only when the first byte is plain, so the length is
  // at least 1.
  std::size_t Plain(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && ansi_detail::kPlain[static_cast<std::uint8_t>(s[n])]) ++n;
    log += "P" + std::string(s.substr(0, n)) + "|";
    return n;
  }
};

TEST(AnsiParser, ASinkTakesThePlainRunsItself) {
  const std::string e = "\x1b";
  // In the split case "b" is taken before the ESC opens a sequence; "m" then completes that
  // sequence, and "c" is offered to Plain again.
  const std::vector<Case> cases = {
      {"runs between the rest", {"ab\r" + e + "[2mcd"}, "Pab|C13|Sm2|Pcd|"},
      {"split", {"a", "b" + e, "[1", "mc"}, "Pa|Pb|Sm1|Pc|"},
      {"after a literal", {e + "x" + "yz"}, "L" + e + "x|Pyz|"},
  };
  for (const Case& c : cases) {
    text::Str pending;
    TakesPlain r;
    for (const std::string& feed : c.feeds) AnsiParse(pending, feed, r);
    EXPECT_EQ(r.log, c.events) << c.name;
    EXPECT_EQ(pending.size(), c.left_open) << c.name;
  }
}

}  // namespace
}  // namespace kit
