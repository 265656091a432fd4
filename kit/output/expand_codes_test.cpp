/*
 * Calls ExpandCodes on a local-only test door and compares the returned parts with the expected
 * text. The fixture fills the door's record and board configuration before each test, and a test
 * overrides the fields it needs just before expanding. Inputs that fit one part go through a
 * helper that also checks that the second part stayed empty; the tests of the part limits call
 * ExpandCodes themselves and look at all three parts. Codes that act instead of giving text are
 * checked by what they leave behind: the line counter, the paging flag, the fake clock or the
 * screen's cursor.
 */
#include "kit/output/expand_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/test_door.h"
#include "platform/testing/control_text.h"

namespace kit {
namespace {

using text::testing::kEscText;

// A caller Bob on node 3 with an ANSI terminal, and an MCI list "one", "two".
class ExpandCodesTest : public ::testing::Test {
 protected:
  ExpandCodesTest() {
    DoorInfo& info = run().info;
    info.SetStr(DoorInfo::kUserName, "Bob");
    info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    info.SetU8(DoorInfo::kNode, 3);
    info.SetU8(DoorInfo::kPageLength, 24);
    // Output made while expanding, such as the cursor move of @GOTOXY, then stays on the sysop's
    // screen, as the shared output path sends nothing for a local-only door.
    info.SetBool(DoorInfo::kLocalOnly, true);
    run().config.SetStr(BoardConfig::kSysopName, "Ann Sysop");
    run().config.SetStr(BoardConfig::kBoardName, "The Board");
  }

  DoorRun& run() { return door_.run; }

  // Appends by walking a pointer to the link to fill, so the entries keep the vector's order and
  // "@MCI1@" finds the first. The first assignment replaces the head and with it frees a list set
  // earlier; an empty vector leaves the old list standing.
  void SetMci(const std::vector<std::string>& entries) {
    std::unique_ptr<MciEntry>* link = &run().object->mci_head;
    for (const std::string& e : entries) {
      *link = std::make_unique<MciEntry>();
      (*link)->text = text::Str(e);
      link = &(*link)->next;
    }
  }

  // The check on the second part does not stop the test, so the first part is still returned and
  // compared. Use it for results that fit the first part; a longer one fails here even when its
  // text is right.
  std::string Expand(const std::string& s) {
    ExpandedText parts = ExpandCodes(run(), text::Str(s));
    EXPECT_TRUE(parts[1].empty()) << "unexpected second part for " << s;
    return parts[0].str();
  }

  testing::TestDoor door_;
};

struct Case {
  const char* input;
  std::string ansi;   // with the ANSI graphics mode
  std::string plain;  // without it
};

// The first digit after "@X" is the background, the second the foreground, and the PC's colour
// numbers are turned into the ANSI order. For "@X8E", background 8 is black with the high bit,
// giving 40 and the blink 5, and foreground E is bright (1) yellow (33). A character that is no
// digit gives background 47 or foreground 1;30.
TEST_F(ExpandCodesTest, ColourAndClearScreenCodesByGraphicsMode) {
  const Case cases[] = {
      {"@X1F", kEscText + "[1;37;44m", ""},
      {"@x1f", kEscText + "[1;30;44m", ""},  // a small f is no foreground digit
      {"@X8E", kEscText + "[1;33;40;5m", ""},
      {"@X07", kEscText + "[0;37;40m", ""},
      {"@Xa1", kEscText + "[0;34;42;5m", ""},  // the background digit may be small
      {"@XG1", kEscText + "[0;34;47m", ""},
      {"@X4", kEscText + "[1;30;41m", ""},  // nothing past the end counts as no digit
      {"a@X1Fb@x1fc@X8Ed",
       "a" + kEscText + "[1;37;44mb" + kEscText + "[1;30;44mc" + kEscText + "[1;33;40;5md", "abcd"},
      {"@CLS@", kEscText + "[2J", "\f"},
      {"@cls@Hi", kEscText + "[2JHi", "\fHi"},
      // Cursor moves are produced whatever the mode.
      {"@LEFT@@RIGHT@@UP@@DOWN@",
       kEscText + "[1D" + kEscText + "[1C" + kEscText + "[1A" + kEscText + "[1B",
       kEscText + "[1D" + kEscText + "[1C" + kEscText + "[1A" + kEscText + "[1B"},
  };
  // The mode is set again before each expansion, so both columns run on one door and a mode
  // remembered from an earlier call would show up as a mismatch.
  for (const Case& c : cases) {
    run().info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    EXPECT_EQ(Expand(c.input), c.ansi) << c.input;
    run().info.SetStr(DoorInfo::kGraphicsMode, "ASC");
    EXPECT_EQ(Expand(c.input), c.plain) << c.input;
  }
}

TEST_F(ExpandCodesTest, GraphicsModeIsReadInCapitals) {
  run().info.SetStr(DoorInfo::kGraphicsMode, "ans");
  EXPECT_EQ(Expand("@X1F"), kEscText + "[1;37;44m");
}

// The counter restarts at 1, not 0. PrintLn then counts the line holding the code as well, which
// is why the more-prompt comes after 23 lines on a page of 24. A colour code must leave the
// counter alone.
TEST_F(ExpandCodesTest, ClearScreenSetsTheLineCounter) {
  run().state().LineCounter = 17;
  Expand("@CLS@");
  EXPECT_EQ(run().state().LineCounter, 1);
  run().state().LineCounter = 17;
  Expand("@X1F");
  EXPECT_EQ(run().state().LineCounter, 17);
}

TEST_F(ExpandCodesTest, NamesAndTheClosingAtRule) {
  SetMci({"one", "two"});
  // The "|" or word behind a code makes an empty value or a trailing blank visible: "@WHO1@|"
  // gives "NO |", so the value for false is three characters long.
  const std::pair<const char*, std::string> cases[] = {
      {"@USERNAME@", "Bob"},
      {"@username@", "Bob"},
      {"@USERNAMEX", "BobX"},  // the closing "@" is optional after a value
      {"@USERNAME@@SYSOP@", "BobAnn Sysop"},
      {"@NAME@ on @BOARDNAME@", "Bob on The Board"},
      {"@FOO@bar", "@FOO@bar"},  // unknown codes are shown as written
      {"x@FOO@bar", "x@FOO@bar"},
      {"mail a@b.com", "mail a@b.com"},
      {"@@", "@@"},
      {"@", "@"},
      {"@USERNAM", "@USERNAM"},  // a name cut by the end of the text
      {"@WHO1@|", "NO |"},
      {"@NODE@", "3"},
      {"@ENTER@x", "\r\nx"},
      {"@HANGUP@Hi", "Hi"},  // port speed 0: nothing to drop
      // An empty value with field length 0 steps over any character but ":".
      {"@REALNAME@x", "x"},
      {"@REALNAMEx", ""},
      {"@MCI1@after", "oneafter"},
      {"@MCI2@", "two"},
      {"@MCI3@after", "after"},
      {"@MCI0@after", "after"},
      {"@MCIx@after", "after"},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(Expand(input), want) << input;
}

// The list has no head here because SetMci is not called, a different case from an index past the
// end of a filled list.
TEST_F(ExpandCodesTest, EmptyMciListGivesNothingAndGoesOnAfterTheCode) {
  EXPECT_EQ(Expand("@MCI1@after"), "after");
}

// As the closing "@" is optional, "@TIME" would also match the start of "@TIMELEFT@" and leave
// "LEFT@" in the text. The longer name therefore has to be tried first; the same holds for UP
// against UPBYTES and UPFILES, and for RATIO against RATIOTYPE.
TEST_F(ExpandCodesTest, LongerNamesWinOverTheirPrefixes) {
  DoorInfo& info = run().info;
  // One second short of an hour: 3599 / 60 is cut to 59 whole minutes, not rounded to 60. The byte
  // count below is rounded instead, 1234.6 to 1235.
  info.SetI32(DoorInfo::kSecondsLeft, 3599);
  info.SetF64(DoorInfo::kBytesUp, 1234.6);
  info.SetI32(DoorInfo::kUploads, 12);
  info.SetU8(DoorInfo::kRatioType, 1);
  info.SetU8(DoorInfo::kRatio, 3);
  // The fake clock starts at 22 December 2026, 12:00:00.
  const std::pair<const char*, std::string> cases[] = {
      {"@TIMELEFT@", "59"},           {"@TIME@", "12:00:00"}, {"@DATE@", "12-22-26"},
      {"@UPBYTES@", "1235"},          {"@UPFILES@", "12"},    {"@UP@", kEscText + "[1A"},
      {"@RATIOTYPE@", "FILES&BYTES"}, {"@RATIO@", "3"},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(Expand(input), want) << input;
}

TEST_F(ExpandCodesTest, RecordValues) {
  // The values differ from one another, so a code that reads a neighbouring field, such as the
  // upload speed for the download speed, gives a wrong text and not a lucky match.
  DoorInfo& info = run().info;
  BoardConfig& config = run().config;
  info.SetStr(DoorInfo::kBaudText, "38400 BPS");
  info.SetI32(DoorInfo::kCalls, -5);
  info.SetStr(DoorInfo::kComputer, "PC");
  info.SetI32(DoorInfo::kDownloadCps, 1700);
  info.SetI32(DoorInfo::kUploadCps, 1600);
  info.SetStr(DoorInfo::kRealName, "Robert");
  info.SetStr(DoorInfo::kUserLocation, "Town");
  info.SetStr(DoorInfo::kPhone, "555");
  info.SetBool(DoorInfo::kWho1, true);
  config.SetStr(BoardConfig::kLocation, "Board Town");
  info.SetStr(DoorInfo::kSentBy, "Alice");
  info.SetStr(DoorInfo::kConnectSpeed, "14400");
  info.SetStr(DoorInfo::kNetName, "bobnet");
  info.SetF64(DoorInfo::kBytesDown, 99.6);
  info.SetI32(DoorInfo::kMessagesLeft, 4);
  info.SetI32(DoorInfo::kMessagesRead, 40);
  info.SetStr(DoorInfo::kLastCallDate, "12-01-26");
  info.SetU8(DoorInfo::kSecurity, 110);
  info.SetI32(DoorInfo::kDownloads, 7);
  info.SetU16(DoorInfo::kConference, 300);
  const std::pair<const char*, std::string> cases[] = {
      {"@BAUDSTR@", "38400 BPS"},
      {"@CALLS@", "-5"},
      {"@COMPUTER@", "PC"},
      {"@CPSDOWN@", "1700"},
      {"@CPSUP@", "1600"},
      {"@REALNAME@", "Robert"},
      {"@LOCATION@", "Town"},
      {"@PHONE@", "555"},
      {"@WHO1@", "YES"},
      {"@LOCATED@", "Board Town"},
      {"@SENTBY@", "Alice"},
      {"@ONLINEBAUD@", "14400"},
      {"@NETNAME@", "bobnet"},
      {"@DLBYTES@", "100"},
      {"@MSGLEFT@", "4"},
      {"@MSGREAD@", "40"},
      {"@LASTDATEON@", "12-01-26"},
      {"@SECURITY@", "110"},
      {"@DLFILES@", "7"},
      {"@CONFNUM@", "300"},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(Expand(input), want) << input;
  info.SetU16(DoorInfo::kConference, 0xFFFF);
  EXPECT_EQ(Expand("@CONFNUM@"), "-1");  // a 16-bit signed number
}

// Protocol 0 has its own word and does not use the configuration's table; a number beyond the
// table gives an empty value. An unknown ratio type such as 9 has an empty name, yet its ratio
// reads as disabled, like type 4.
TEST_F(ExpandCodesTest, ProtocolAndRatio) {
  DoorInfo& info = run().info;
  info.SetU8(DoorInfo::kProtocol, 0);
  EXPECT_EQ(Expand("@PROTOCOL@"), "None");
  run().config.SetStr(BoardConfig::kProtocol.At(2), "Zmodem");
  info.SetU8(DoorInfo::kProtocol, 2);
  EXPECT_EQ(Expand("@PROTOCOL@"), "Zmodem");
  info.SetU8(DoorInfo::kProtocol, 250);  // beyond the configuration's table
  EXPECT_EQ(Expand("@PROTOCOL@|"), "|");

  info.SetU8(DoorInfo::kRatio, 3);
  const std::tuple<int, std::string, std::string> ratios[] = {
      {0, "NONE", "3"},  {1, "FILES&BYTES", "3"},     {2, "FILES", "3"},
      {3, "BYTES", "3"}, {4, "DISABLED", "DISABLED"}, {9, "", "DISABLED"},
  };
  for (const auto& [type, name, ratio] : ratios) {
    info.SetU8(DoorInfo::kRatioType, static_cast<std::uint8_t>(type));
    EXPECT_EQ(Expand("@RATIOTYPE@|"), name + "|") << type;
    EXPECT_EQ(Expand("@RATIO@|"), ratio + "|") << type;
  }
}

TEST_F(ExpandCodesTest, BytesAvailable) {
  struct Avail {
    int type, ratio;
    double up, down;
    std::int32_t allowance, counted;
    std::string want;
  };
  // Type 4 gives the allowance less the bytes counted: 900 - 300 = 600. The ratio types shown give
  // up * ratio - down, held between 0 and the allowance: 100 * 3 - 50 = 250 stands under 900 but
  // is cut to 200 under 200, and 300 - 400 becomes 0. 1e10 * 2 does not fit 32 bits, so the limit
  // has to be applied before the value is narrowed.
  const Avail cases[] = {
      {4, 0, 0, 0, 900, 300, "600"},
      {3, 3, 100, 50, 900, 0, "250"},
      {3, 3, 100, 50, 200, 0, "200"},
      {3, 3, 100, 400, 200, 0, "0"},
      {3, 3, 100, 300, 200, 0, "0"},  // exactly 0
      {1, 2, 1e10, 0, 2147483647, 0, "2147483647"},
      {1, 1, 10.6, 0, 900, 0, "11"},  // rounded
  };
  DoorInfo& info = run().info;
  for (const Avail& c : cases) {
    info.SetU8(DoorInfo::kRatioType, static_cast<std::uint8_t>(c.type));
    info.SetU8(DoorInfo::kRatio, static_cast<std::uint8_t>(c.ratio));
    info.SetF64(DoorInfo::kBytesUp, c.up);
    info.SetF64(DoorInfo::kBytesDown, c.down);
    info.SetI32(DoorInfo::kByteAllowance, c.allowance);
    info.SetI32(DoorInfo::kBytesCounted, c.counted);
    EXPECT_EQ(Expand("@BYTESAVAIL@"), c.want) << c.want;
  }
}

// ":A" puts the padding after the value and ":B" before it; when the width is too small both keep
// the value's first characters, so B2 gives "Bo" and not "ob". With a colour code in between, the
// padding is still counted from the value: 5 - 3 = 2 blanks, placed behind the colour sequence.
TEST_F(ExpandCodesTest, WidthSuffixes) {
  run().info.SetStr(DoorInfo::kRealName, "");
  const std::pair<const char*, std::string> cases[] = {
      {"@USERNAME:A5@|", "Bob  |"},
      {"@USERNAME:B5@|", "  Bob|"},
      {"@USERNAME:A2@|", "Bo|"},
      {"@USERNAME:B2@|", "Bo|"},
      {"@USERNAME:a5@|", "Bob  |"},
      {"@USERNAME:b5@|", "  Bob|"},
      {"@USERNAME@:A5@|", "Bob  |"},
      {"@USERNAME:A3@|", "Bob|"},
      {"@REALNAME:A5@|", "     |"},
      {"<@USERNAME:B5@>", "<  Bob>"},
      {"<@USERNAME:A2@>", "<Bo>"},
      // Colour codes between the code and its suffix keep it a suffix.
      {"@USERNAME@@X1F:A5@", "Bob" + kEscText + "[1;37;44m  "},
      // Not directly after a code: an ordinary colon.
      {"x:A5@", "x:A5@"},
      {"Note:Bye", "Note:Bye"},
      {"@USERNAME@ :A5@", "Bob :A5@"},
      // Malformed suffixes show their characters.
      {"@USERNAME:A123456@", "Bob:A123456@"},
      {"@USERNAME:Axy@", "Bob:Axy@"},
      {"@USERNAME:A@", "Bob:A@"},
      {"@USERNAME:A99999@", "Bob:A99999@"},  // does not fit 16 bits
      {"@USERNAME:A5", "Bob:A5"},
  };
  for (const auto& [input, want] : cases) EXPECT_EQ(Expand(input), want) << input;
}

// The final "\r" is the value cut to width 1 and added again behind the untouched "\r\n".
TEST_F(ExpandCodesTest, WidthRemovalLongerThanThePartRemovesNothing) {
  // ENTER's field length is 5 but its value only 2 characters long: ":B" would take back
  // more than the part holds, so it takes back nothing.
  EXPECT_EQ(Expand("@ENTER:B1@"), "\r\n\r");
}

// Both codes set the counter to 0, where @CLS@ sets 1, so a page started by @PAUSEON@ holds one
// line more before the prompt.
TEST_F(ExpandCodesTest, PagingCodes) {
  DoorState& state = run().state();
  state.LineCounter = 9;
  EXPECT_EQ(Expand("a@PAUSEON@b"), "ab");
  EXPECT_TRUE(state.PagingOn);
  EXPECT_EQ(state.LineCounter, 0);
  state.LineCounter = 9;
  EXPECT_EQ(Expand("@PAUSEOFF@b"), "b");
  EXPECT_FALSE(state.PagingOn);
  EXPECT_EQ(state.LineCounter, 0);
}

TEST_F(ExpandCodesTest, DelayWaitsWhileExpanding) {
  std::uint64_t before = door_.clock.elapsed_ms();
  EXPECT_EQ(Expand("Hello@DELAY@World"), "HelloWorld");
  EXPECT_EQ(door_.clock.elapsed_ms() - before, 100u);
}

// The move happens on the screen while the text is only returned, so the cursor still stands at
// the target afterwards and "Hi" has not pushed it on.
TEST_F(ExpandCodesTest, GotoXYMovesTheCursorDuringExpansion) {
  EXPECT_EQ(Expand("@GOTOXY:10,5@Hi"), "Hi");
  EXPECT_EQ(door_.machine.video.cursor_col(), 10);
  EXPECT_EQ(door_.machine.video.cursor_row(), 5);
  EXPECT_EQ(Expand("@GOTOXY:3,12@"), "");
  EXPECT_EQ(door_.machine.video.cursor_col(), 3);
  EXPECT_EQ(door_.machine.video.cursor_row(), 12);
}

// Plain characters fill the first part to 254, not 255, so the last of 255 opens the second part.
TEST_F(ExpandCodesTest, PartsSplitAt255) {
  ExpandedText parts = ExpandCodes(run(), text::Str(std::string(255, 'a')));
  EXPECT_EQ(parts[0].str(), std::string(254, 'a'));
  EXPECT_EQ(parts[1].str(), "a");
  EXPECT_EQ(parts[2].str(), "");
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST_F(ExpandCodesTest, ClearScreenAfterAFullFirstPartGoesIntoTheSecond) {
  // 24 colour sequences of 10 characters and 14 letters fill the first part to 254.
  const std::string seq = kEscText + "[1;37;44m";
  ExpandedText parts =
      ExpandCodes(run(), text::Str(Repeat("@X1F", 24) + "abcdefghijklmn@CLS@tail"));
  EXPECT_EQ(parts[0].str(), Repeat(seq, 24) + "abcdefghijklmn");
  EXPECT_EQ(parts[1].str(), kEscText + "[2Jtail");
  EXPECT_EQ(parts[2].str(), "");
}

TEST_F(ExpandCodesTest, ColourSequencesUseTheLimit254) {
  const std::string seq = kEscText + "[1;37;44m";
  // At 244 characters a value of 10 still fits the first part, a colour sequence does not.
  run().info.SetStr(DoorInfo::kUserName, "ABCDEFGHIJ");
  ExpandedText by_value = ExpandCodes(run(), text::Str(Repeat("@X1F", 24) + "abcd@USERNAME@"));
  EXPECT_EQ(by_value[0].str(), Repeat(seq, 24) + "abcdABCDEFGHIJ");
  EXPECT_EQ(by_value[1].str(), "");
  // The text before the code is the same 244 characters as above. The sequence moves to the next
  // part whole, since a terminal can't be counted on to show half of one as nothing.
  ExpandedText by_colour = ExpandCodes(run(), text::Str(Repeat("@X1F", 24) + "abcd@X1F"));
  EXPECT_EQ(by_colour[0].str(), Repeat(seq, 24) + "abcd");
  EXPECT_EQ(by_colour[1].str(), seq);
}

// Plain text runs on from part to part at the same characters as it would one by one.
TEST_F(ExpandCodesTest, PlainTextRunsOnIntoTheNextParts) {
  const std::string long_text(200, 'n');
  SetMci({long_text});
  // The value takes 200 characters and the plain text fills the 54 up to 254; the other 249 - 54 =
  // 195 run on.
  ExpandedText second = ExpandCodes(run(), text::Str("@MCI1@" + std::string(249, 'p')));
  EXPECT_EQ(second[0].str(), long_text + std::string(54, 'p'));
  EXPECT_EQ(second[1].str(), std::string(195, 'p'));
  EXPECT_EQ(second[2].str(), "");
  // A second value of 200 does not fit behind the first and opens the second part whole, leaving
  // the first at 200. The plain text then adds 54 there and puts 243 - 54 = 189 into the third.
  ExpandedText third = ExpandCodes(run(), text::Str("@MCI1@@MCI1@" + std::string(243, 'p')));
  EXPECT_EQ(third[0].str(), long_text);
  EXPECT_EQ(third[1].str(), long_text + std::string(54, 'p'));
  EXPECT_EQ(third[2].str(), std::string(189, 'p'));
}

// Eight names make 240 and a ninth would make 270, so each of the first two parts closes at 240.
// The third has no successor: its ninth name is cut after 15 characters, and the other 15 of the
// 750 are dropped.
TEST_F(ExpandCodesTest, ThirdPartIsCutAt255) {
  const std::string name(30, 'n');
  run().info.SetStr(DoorInfo::kUserName, name);
  ExpandedText parts = ExpandCodes(run(), text::Str(Repeat("@USERNAME@", 25)));
  EXPECT_EQ(parts[0].str(), Repeat(name, 8));
  EXPECT_EQ(parts[1].str(), Repeat(name, 8));
  EXPECT_EQ(parts[2].str(), Repeat(name, 8) + std::string(15, 'n'));
}

}  // namespace
}  // namespace kit
