/*
 * Checks the key decoder against a table of terminal byte strings and the PC key bytes each must
 * give. The table is run twice, once with each input fed whole and once split in two at every
 * position. The remaining tests pass their own clock values to Feed and Tick, so timeouts are
 * exercised without waiting, and cover what happens to an ESC, a CSI sequence or a UTF-8 character
 * left unfinished.
 */
#include "platform/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

std::string Drain(KeyDecoder& d) {
  std::string out;
  while (auto b = d.Next()) out += static_cast<char>(*b);
  return out;
}

// Everything fed at one instant, then the ESC timeout allowed to pass.
std::string Decode(std::string_view in) {
  KeyDecoder d;
  d.Feed(in, 0);
  // Without this tick, inputs that end in ESC, ESC [ or ESC O would still be waiting and give
  // nothing.
  d.Tick(KeyDecoder::kEscTimeoutMs + 1);
  return Drain(d);
}

std::string Ext(int scan) {
  // The 0 is built by count, since a "\0" literal would convert to an empty string.
  return std::string(1, '\0') + static_cast<char>(scan);
}

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

const std::vector<Case>& Cases() {
  // Some literals are split because a hex escape takes every hex digit after it: "\x1b" followed
  // directly by 9 would be read as one longer escape. The overlong row sends 40 parameter bytes
  // against kMaxSequence's 32, so its final ~ yields no key and d is read afresh.
  static const std::vector<Case> cases = {
      {"plain ASCII", "aZ1 ~", "aZ1 ~"},
      {"enter and ctrl bytes", "\r\x03\x09", "\r\x03\x09"},
      {"DEL is backspace", "\x7f", "\x08"},
      {"NUL is Ctrl-@", std::string(1, '\0'), Ext(0x03)},
      {"UTF-8 upper half", "\xc3\xa9\xe2\x95\xab\xc2\xa0", "\x82\xd7\xff"},
      {"UTF-8 without a PC glyph dropped", "a\xe2\x82\xacz", "az"},
      {"stray continuation dropped", "\x80q", "q"},
      {"F1 SS3", "\x1bOP", Ext(0x3B)},
      {"F4 SS3", "\x1bOS", Ext(0x3E)},
      {"F1 CSI 11~", "\x1b[11~", Ext(0x3B)},
      {"F5", "\x1b[15~", Ext(0x3F)},
      {"F6", "\x1b[17~", Ext(0x40)},
      {"F10", "\x1b[21~", Ext(0x44)},
      {"F11 F12", "\x1b[23~\x1b[24~", Ext(0x85) + Ext(0x86)},
      {"Shift-F1 xterm", "\x1b[1;2P", Ext(0x54)},
      {"Shift-F1 old SS3 form", "\x1bO2P", Ext(0x54)},
      {"Shift-F10", "\x1b[21;2~", Ext(0x5D)},
      {"Ctrl-F1", "\x1b[1;5P", Ext(0x5E)},
      {"Ctrl-F10", "\x1b[21;5~", Ext(0x67)},
      {"Ctrl-Shift-F10 is Ctrl-F10", "\x1b[21;6~", Ext(0x67)},
      {"Alt-F2", "\x1b[1;3Q", Ext(0x69)},
      {"rxvt Ctrl-F5", "\x1b[15^", Ext(0x62)},
      {"Linux console F1 and F5", "\x1b[[A\x1b[[E", Ext(0x3B) + Ext(0x3F)},
      {"Alt-x", "\x1bx", Ext(0x2D)},
      {"Alt-X", "\x1bX", Ext(0x2D)},
      {"Alt-q Alt-m", "\x1bq\x1bm", Ext(0x10) + Ext(0x32)},
      {"Alt-1 Alt-9 Alt-0",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       Ext(0x78) + Ext(0x80) + Ext(0x81)},
      {"Alt-minus", "\x1b-", Ext(0x82)},
      {"Alt-O by timeout", "\x1bO", Ext(0x18)},
      {"Alt-[ by timeout", "\x1b[", Ext(0x1A)},
      {"PgUp PgDn", "\x1b[5~\x1b[6~", Ext(0x49) + Ext(0x51)},
      {"Ctrl-PgUp", "\x1b[5;5~", Ext(0x84)},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", Ext(0x48) + Ext(0x50) + Ext(0x4D) + Ext(0x4B)},
      {"arrows SS3", "\x1bOA\x1bOD", Ext(0x48) + Ext(0x4B)},
      {"Shift-Up is Up", "\x1b[1;2A", Ext(0x48)},
      {"Ctrl-Left", "\x1b[1;5D", Ext(0x73)},
      {"Alt-Down", "\x1b[1;3B", Ext(0xA0)},
      {"Alt-Up as ESC prefix", "\x1b\x1b[A", Ext(0x98)},
      {"Home End CSI", "\x1b[H\x1b[F", Ext(0x47) + Ext(0x4F)},
      {"Home End tilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       Ext(0x47) + Ext(0x4F) + Ext(0x47) + Ext(0x4F)},
      {"Ins Del", "\x1b[2~\x1b[3~", Ext(0x52) + Ext(0x53)},
      {"Shift-Tab", "\x1b[Z", Ext(0x0F)},
      {"keypad application keys", "\x1bOq\x1bOM", "1\r"},
      {"ESC alone", "\x1b", "\x1b"},
      {"two ESCs alone", "\x1b\x1b", "\x1b\x1b"},
      {"ESC then a non-Alt key", "\x1b\x01", "\x1b\x01"},
      {"mouse report dropped", "\x1b[<0;10;5Ma", "a"},
      {"focus report dropped", "\x1b[Ib", "b"},
      {"unknown tilde key dropped", "\x1b[99~c", "c"},
      {"control byte breaks a sequence", "\x1b[1\r", "\r"},
      {"overlong sequence dropped", "\x1b[" + std::string(40, '1') + "~d", "d"},
  };
  return cases;
}

TEST(KeyDecoder, TurnsTerminalBytesIntoPcKeys) {
  for (const Case& c : Cases()) EXPECT_EQ(Decode(c.in), c.out) << c.name;
}

TEST(KeyDecoder, SequenceSplitAcrossReadsResumes) {
  for (const Case& c : Cases()) {
    // Both parts are non-empty, so one-byte inputs have no cut to try.
    for (std::size_t cut = 1; cut < c.in.size(); ++cut) {
      KeyDecoder d;
      d.Feed(std::string_view(c.in).substr(0, cut), 0);
      d.Feed(std::string_view(c.in).substr(cut), 10);  // well inside the ESC timeout
      // Counted from the second part's time, as the ESC that is waiting may have arrived in either
      // part.
      d.Tick(10 + KeyDecoder::kEscTimeoutMs + 1);
      EXPECT_EQ(Drain(d), c.out) << c.name << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutThenIsEsc) {
  KeyDecoder d;
  d.Feed(0x1B, 100);
  EXPECT_FALSE(d.HasOutput());
  ASSERT_TRUE(d.TimeoutLeftMs(120).has_value());
  EXPECT_DOUBLE_EQ(*d.TimeoutLeftMs(120), KeyDecoder::kEscTimeoutMs - 20);
  // The ESC came at 100, so one millisecond short of the timeout it still waits; at exactly the
  // timeout it becomes a key.
  d.Tick(100 + KeyDecoder::kEscTimeoutMs - 1);
  EXPECT_FALSE(d.HasOutput());
  d.Tick(100 + KeyDecoder::kEscTimeoutMs);
  EXPECT_EQ(Drain(d), "\x1b");
  // With the ESC delivered nothing is waiting, so there is no time left to report, whatever the
  // clock says.
  EXPECT_FALSE(d.TimeoutLeftMs(200).has_value());
}

TEST(KeyDecoder, EscThenLetterAfterTheTimeoutIsTwoKeys) {
  KeyDecoder d;
  d.Feed(0x1B, 0);
  // Feed ticks with the new byte's time first, so the old ESC goes out before x is looked at;
  // inside the timeout the pair would be Alt-x.
  d.Feed('x', KeyDecoder::kEscTimeoutMs + 5);
  EXPECT_EQ(Drain(d), "\x1bx");
}

TEST(KeyDecoder, EscAfterTheTimeoutBeginsANewSequence) {
  KeyDecoder d;
  d.Feed(0x1B, 0);
  // Were the first ESC not ended first, the second would make it an Alt prefix and the result
  // Alt-F1.
  d.Feed("\x1bOP", KeyDecoder::kEscTimeoutMs + 5);
  EXPECT_EQ(Drain(d), "\x1b" + Ext(0x3B));
}

TEST(KeyDecoder, UnfinishedSequenceAfterTheTimeoutIsDropped) {
  KeyDecoder d;
  d.Feed("\x1b[21;", 0);
  // Parameters have already arrived, so this is not taken for Alt-[ and gives no key at all.
  d.Tick(KeyDecoder::kEscTimeoutMs);
  EXPECT_FALSE(d.HasOutput());
  d.Feed('k', KeyDecoder::kEscTimeoutMs + 1);
  EXPECT_EQ(Drain(d), "k");
}

TEST(KeyDecoder, Utf8SplitAcrossReadsNeedsNoTimeout) {
  KeyDecoder d;
  d.Feed("\xe2\x96", 0);
  // Tick leaves a partial UTF-8 character alone, so the 5 second gap does no harm.
  d.Feed("\x88", 5000);  // U+2588 full block is DBh
  EXPECT_EQ(Drain(d), "\xdb");
}

}  // namespace
}  // namespace host
