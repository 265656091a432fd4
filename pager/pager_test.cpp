#include "pager/pager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/node_status.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/pc/scan_codes.h"
#include "platform/testing/control_text.h"
#include "platform/testing/memory_line.h"

namespace pager {
namespace {

using text::testing::kEscText;
const std::string kLineEnd = "\n\r";  // the UART path sends LF before CR
constexpr int kFirstWindowRow = 3;    // the status bar owns screen rows 1 and 2

// The colour codes the pager's texts use, as the caller's ANSI terminal receives them.
std::string Ansi(std::string text) {
  const std::pair<const char*, const char*> codes[] = {
      {"@X01", "[0;34;40m"}, {"@X02", "[0;32;40m"}, {"@X03", "[0;36;40m"}, {"@X07", "[0;37;40m"},
      {"@X09", "[1;34;40m"}, {"@X0B", "[1;36;40m"}, {"@X0F", "[1;37;40m"}};
  for (const auto& [code, sequence] : codes) {
    for (std::size_t at; (at = text.find(code)) != std::string::npos;)
      text.replace(at, 4, kEscText + sequence);
  }
  return text;
}

std::string Goto(int column, int row) {
  return kEscText + "[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The text a line shows once its ANSI colour sequences are taken out.
std::string WithoutSequences(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b') {
      out += s[i];
      continue;
    }
    while (i < s.size() && s[i] != 'm') ++i;
  }
  return out;
}

std::vector<std::string> ArtLines() {
  std::vector<std::string> lines;
  for (int n = 1; n <= kTitleArtLines; ++n) lines.emplace_back(TitleArtLine(n));
  return lines;
}
const std::vector<std::string> kArt = ArtLines();
const std::size_t kArtWidths[] = {54, 60, 61, 60, 75, 61, 61, 61};

std::string TitleOnTheWire() {
  std::string s = kEscText + "[2J" + kLineEnd + Goto(1, 4);
  for (const std::string& line : kArt) s += Ansi(line) + kLineEnd;
  return s;
}

// The glyphs of the 48 frames; a blank stands for the two frames that only move the cursor.
const std::string kGlyphs =
    "xX\xD7"
    "XxxX\xD7XxxX\xD7XxxX\xD7XxxX\xD7"
    "  "
    "XxxX\xD7XxxX\xD7XxxX\xD7XxxX\xD7"
    "Xxx";

// Frame k as it goes out on the line: colour and glyph, or a move one column right.
std::string FrameOnTheWire(int k) {
  if (k == 24 || k == 25) return kEscText + "[1C";
  bool light = k <= 3 || (k >= 9 && k <= 13) || (k >= 19 && k <= 23) || (k >= 31 && k <= 35) ||
               (k >= 41 && k <= 45);
  return Ansi(light ? "@X0B" : "@X03") + kGlyphs[k - 1];
}

std::string FramesOnTheWire(int count) {
  std::string s;
  for (int k = 1; k <= count; ++k) s += FrameOnTheWire(k);
  return s;
}

// A caller's line that also notes what the node status file said when the first byte went out.
class WatchedLine : public pc::MemoryLine {
 public:
  void Transmit(std::uint8_t byte) override {
    if (on_transmit) on_transmit();
    MemoryLine::Transmit(byte);
  }
  std::function<void()> on_transmit;
};

struct Tone {
  double on_ms;
  double off_ms;
  unsigned hz;
};

// The speaker's tones with their times on the fake clock, and a hook at each tone start.
class ToneRecorder : public pc::SoundSink {
 public:
  explicit ToneRecorder(dos::FakeClock& clock) : clock_(clock) {}
  void ToneOn(unsigned hz) override {
    tones.push_back({clock_.MonotonicMs(), -1, hz});
    if (on_tone) on_tone(static_cast<int>(tones.size()));
  }
  void ToneOff() override { tones.back().off_ms = clock_.MonotonicMs(); }
  std::vector<Tone> tones;
  std::function<void(int)> on_tone;

 private:
  dos::FakeClock& clock_;
};

constexpr char kSysop[] = "Mara Quill";

// The pager started on node 1 of a board on the host, with a caller on COM1 through the
// kit's UART driver, on a fake clock.
struct PagerRig {
  PagerRig() {
    door.dos.env["KORVEX"] = board.dir();
    door.dos.args = {"1"};
    config.SetStr(kit::BoardConfig::kSystemDir, board.dir());
    config.SetStr(kit::BoardConfig::kStringDir, board.dir());
    config.SetStr(kit::BoardConfig::kSysopName, kSysop);
    config.SetBool(kit::BoardConfig::kLines25, true);
    config.SetU8(kit::BoardConfig::kDriverKind, kit::testing::kUartDriver);
    config.SetU8(kit::BoardConfig::kComPort, 1);
    config.SetI32(kit::BoardConfig::kPortSpeed, 38400);
    config.SetU8(kit::BoardConfig::kParity, 'N');
    config.SetU8(kit::BoardConfig::kDataBits, 8);
    config.SetU8(kit::BoardConfig::kStopBits, 1);
    info.SetStr(kit::DoorInfo::kUserName, "Ann Caller");
    info.SetI32(kit::DoorInfo::kSecondsLeft, 3600);
    info.SetStr(kit::DoorInfo::kEnterTime, "12:00:00");  // the fake clock's start
    info.SetU8(kit::DoorInfo::kLanguage, 1);
    info.SetU8(kit::DoorInfo::kNode, 1);
    info.SetStr(kit::DoorInfo::kGraphicsMode, "ANS");
    info.SetU8(kit::DoorInfo::kSysopAvailable, 1);
    info.SetU8(kit::DoorInfo::kPageLength, 24);
    info.SetBool(kit::DoorInfo::kStatusBarShown, true);
    door.machine.serial.AttachLine(1, &line);
    door.machine.AttachWaiter(&waiter);
    door.machine.speaker.AttachSink(&recorder);
    line.on_transmit = [this] {
      if (!status_at_first_byte) status_at_first_byte = NodeStatus();
    };
    waiter.on_wait = [this] {
      if (!typed.empty()) line.Feed(std::exchange(typed, ""));
    };
  }
  ~PagerRig() { door.machine.serial.AttachLine(1, nullptr); }

  // Runs the whole program; the caller types `keys` once the door first waits for input.
  std::optional<int> Run(const std::string& keys = "") {
    typed = keys;
    board.Write("CONFIG.1", Bytes(config));
    board.Write("KORDOOR.1", Bytes(info));
    std::optional<int> returned;
    std::optional<int> exited =
        kit::testing::ExitCodeOf([&] { returned = PagerMain(door.run, pager); });
    return exited ? exited : returned;
  }

  template <std::size_t N>
  static std::vector<std::uint8_t> Bytes(const kit::Record<N>& r) {
    return {r.bytes().begin(), r.bytes().end()};
  }
  std::optional<int> NodeStatus() const {
    std::vector<std::uint8_t> bytes = board.Read("NODE.1");
    if (bytes.size() != kit::NodeStatus::kSize) return std::nullopt;
    return bytes[kit::NodeStatus::kStatus];
  }
  // A row of the door's text window (below the status bar), trailing blanks dropped.
  std::string WindowRow(int row) const {
    return kit::testing::ScreenRow(door.machine, row + kFirstWindowRow - 1);
  }
  std::uint8_t WindowAttr(int column, int row) const {
    return door.machine.video.Attr(column, row + kFirstWindowRow - 1);
  }
  std::string ScreenText() const { return kit::testing::ScreenText(door.machine); }
  std::string Wire() const { return line.wire(); }

  kit::testing::BoardDir board;
  kit::testing::TestDoor door;
  kit::BoardConfig config;
  kit::DoorInfo info;
  WatchedLine line;
  kit::testing::ClockAdvancingWaiter waiter{door.clock, 10};
  ToneRecorder recorder{door.clock};
  PagerState pager;
  std::string typed;
  std::optional<int> status_at_first_byte;
};

std::string PromptOnTheWire() {
  return Goto(8, 9) + Ansi("@X02 ChAt REASON:@X07");
}
std::string PagingOnTheWire() {
  return Goto(9, 9) +
         Ansi(std::string("           @X02 PlEASE WAit PAGiNG ") + kSysop + "            ") +
         Goto(16, 7) + Goto(10, 11);
}
std::string ClosingOnTheWire() {
  return Goto(8, 9) +
         Ansi(std::string(" @X02 i tHINK ") + kSysop + " dOSENt WhANt tO ChAt With YOU :)  ");
}

std::string TrimRight(const std::string& s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Art line n (1..8) as the sysop's screen shows it.
std::string ArtRow(int n) {
  return WithoutSequences(Ansi(kArt[n - 1]));
}

// `row` with `text` written over it from `column` (texts here hold no colour codes once
// expanded), trailing blanks dropped.
std::string Overlay(std::string row, int column, const std::string& text) {
  std::string shown = WithoutSequences(Ansi(text));
  if (row.size() < column - 1 + shown.size()) row.resize(column - 1 + shown.size(), ' ');
  row.replace(column - 1, shown.size(), shown);
  return TrimRight(row);
}

// The prompt row (window row 9) is art line 6; the reason row 7 is art line 4.
const std::string kSorryRow = Overlay(
    ArtRow(6), 8, std::string("           @X02 SORRY ") + kSysop + " iS NOt At hOME           ");
const std::string kNothingRow =
    Overlay(ArtRow(6), 9, "           @X02 tYPE MORE tHEN NOthING!!              ");
const std::string kPleaseWaitRow = Overlay(
    ArtRow(6), 9, std::string("           @X02 PlEASE WAit PAGiNG ") + kSysop + "            ");
const std::string kClosingRow =
    Overlay(kPleaseWaitRow, 8,
            std::string(" @X02 i tHINK ") + kSysop + " dOSENt WhANt tO ChAt With YOU :)  ");

// Row 11 (art line 8) after k frames: the glyphs from column 10; frames 24 and 25 leave
// what the art has there.
std::string GlyphRow(int k) {
  std::string row = ArtRow(8);
  for (int i = 1; i <= k; ++i) {
    if (i != 24 && i != 25) row[9 + i - 1] = kGlyphs[i - 1];
  }
  return TrimRight(row);
}

TEST(Pager, AWholeRunWithoutAKeySendsEveryScreenInOrder) {
  PagerRig rig;
  EXPECT_EQ(rig.Run("need help\r"), 0);
  EXPECT_EQ(rig.Wire(), TitleOnTheWire() + PromptOnTheWire() + "need help" + kLineEnd +
                            PagingOnTheWire() + FramesOnTheWire(48) + ClosingOnTheWire() +
                            Goto(1, 12));
  EXPECT_EQ(rig.status_at_first_byte, 29);
  EXPECT_EQ(rig.NodeStatus(), 6);
  EXPECT_TRUE(rig.pager.PageRequested);
  EXPECT_EQ(rig.pager.frame, 48);
}

TEST(Pager, TheFirstArtLineByteForByte) {
  PagerRig rig;
  rig.Run("x\r");
  const std::string start =
      "\x1b[2J\n\r\x1b[4;1H"
      "\x1b[0;36;40m           .\x1b[0;34;40m .-------------------\x1b[0;36;40m--\x1b[1;36;40m--"
      "\x1b[0;36;40m--\x1b[1;36;40m-\x1b[0;36;40m --- -\x1b[1;36;40m -    - \n\r";
  EXPECT_EQ(rig.Wire().substr(0, start.size()), start);
}

TEST(Pager, TheArtLinesHaveTheirWidthsWithAndWithoutAnsi) {
  for (std::string mode : {"ANS", "ASC"}) {
    PagerRig rig;
    rig.info.SetStr(kit::DoorInfo::kGraphicsMode, mode);
    rig.Run("x\r");
    const std::string wire = rig.Wire();
    const std::string start = (mode == "ANS" ? "\x1b[2J" : "\f") + kLineEnd + Goto(1, 4);
    ASSERT_EQ(wire.substr(0, start.size()), start) << mode;
    std::size_t at = start.size();
    for (std::size_t width : kArtWidths) {
      std::size_t end = wire.find(kLineEnd, at);
      std::string shown = wire.substr(at, end - at);
      EXPECT_EQ(WithoutSequences(shown).size(), width) << mode << ": " << shown;
      if (mode != "ANS") {
        EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
      }
      at = end + kLineEnd.size();
    }
  }
}

// What the sysop sees while the door waits for the reason.
TEST(Pager, TheTitleOnTheSysopsScreenInItsColours) {
  PagerRig rig;
  bool looked = false;
  rig.waiter.on_wait = [&] {
    if (std::exchange(looked, true)) return;
    for (int n = 1; n <= 8; ++n) {
      std::string expected = TrimRight(ArtRow(n));
      if (n == 6) expected = Overlay(ArtRow(6), 8, "@X02 ChAt REASON:");
      EXPECT_EQ(rig.WindowRow(3 + n), expected) << "art line " << n;
    }
    // Line 3: light cyan underscores, a cyan dot, blue colons, the title in light blue.
    EXPECT_EQ(rig.WindowAttr(8, 6), 0x0B);
    EXPECT_EQ(rig.WindowAttr(11, 6), 0x03);
    EXPECT_EQ(rig.WindowAttr(12, 6), 0x01);
    for (int column = 19; column <= 57; ++column)
      EXPECT_EQ(rig.WindowAttr(column, 6), 0x09) << column;
    EXPECT_EQ(rig.WindowRow(6).substr(18), kTitle);
    // Line 8: white o's in the blue rule, the closing apostrophe blue again.
    EXPECT_EQ(rig.WindowAttr(7, 11), 0x01);
    EXPECT_EQ(rig.WindowAttr(9, 11), 0x0F);
    EXPECT_EQ(rig.WindowAttr(10, 11), 0x01);
    EXPECT_EQ(rig.WindowAttr(33, 11), 0x0F);
    EXPECT_EQ(rig.WindowAttr(34, 11), 0x0F);
    EXPECT_EQ(rig.WindowAttr(58, 11), 0x0F);
    EXPECT_EQ(rig.WindowAttr(61, 11), 0x01);
    EXPECT_EQ(rig.WindowAttr(9, 9), 0x02);  // the green label
    // The status bar keeps its two rows above the door's window.
    EXPECT_NE(kit::testing::ScreenRow(rig.door.machine, 1).find("Ann Caller"), std::string::npos);
    rig.line.Feed("x\r");
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_TRUE(looked);
}

TEST(Pager, ASysopWhoIsNotAvailableIsNeitherAskedForNorPaged) {
  for (std::uint8_t available : {0, 2, 255}) {
    SCOPED_TRACE(int(available));
    PagerRig rig;
    rig.info.SetU8(kit::DoorInfo::kSysopAvailable, available);
    EXPECT_EQ(rig.Run("would be typed\r"), 0);
    EXPECT_EQ(rig.Wire(), TitleOnTheWire() + Goto(8, 9) +
                              Ansi(std::string("           @X02 SORRY ") + kSysop +
                                   " iS NOt At hOME           ") +
                              Goto(1, 12));
    EXPECT_EQ(rig.status_at_first_byte, 29);
    EXPECT_EQ(rig.NodeStatus(), 6);
    EXPECT_FALSE(rig.pager.PageRequested);
    EXPECT_TRUE(rig.recorder.tones.empty());
    EXPECT_EQ(rig.WindowRow(9), kSorryRow);
  }
}

TEST(Pager, WhichReasonsAreAccepted) {
  struct Case {
    const char* typed;
    std::string echoed;
    bool accepted;
  };
  const Case cases[] = {
      {"\r", "", false},
      {" \r", " ", false},
      {"\x02hi\r", "\x02hi", false},  // a first character below the space
      {"  \r", "  ", true},
      {" x\r", " x", true},
      {"\x82t\xE9\r", "\x82t\xE9", true},  // characters above 127 are text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoed);
    PagerRig rig;
    EXPECT_EQ(rig.Run(c.typed), 0);
    std::string rest =
        c.accepted ? PagingOnTheWire() + FramesOnTheWire(48) + ClosingOnTheWire()
                   : Goto(9, 9) + Ansi("           @X02 tYPE MORE tHEN NOthING!!              ");
    EXPECT_EQ(rig.Wire(),
              TitleOnTheWire() + PromptOnTheWire() + c.echoed + kLineEnd + rest + Goto(1, 12));
    EXPECT_EQ(rig.pager.PageRequested, c.accepted);
    EXPECT_EQ(rig.recorder.tones.size(), c.accepted ? 48u : 0u);
    EXPECT_EQ(rig.NodeStatus(), 6);
    EXPECT_EQ(rig.WindowRow(9), c.accepted ? kClosingRow : kNothingRow);
  }
}

TEST(Pager, TheReasonIsShownToTheSysopOnly) {
  PagerRig rig;
  const std::string reason = "abcdefghijklmnopqrstuvwxyz0123456789AB";
  ASSERT_EQ(reason.size(), 38u);
  rig.recorder.on_tone = [&](int tone) {
    if (tone == 1) {
      EXPECT_EQ(rig.WindowRow(9), kPleaseWaitRow);
    }
  };
  EXPECT_EQ(rig.Run(reason + "xyz\r"), 0);  // typing past the limit is not taken
  EXPECT_EQ(
      rig.Wire().find(TitleOnTheWire() + PromptOnTheWire() + reason + kLineEnd + PagingOnTheWire()),
      0u);
  EXPECT_EQ(rig.WindowRow(7), Overlay(ArtRow(4), 16, "ChAt REASON: " + reason.substr(0, 28)));
  for (int column = 16; column < 16 + 13 + 28; ++column)
    EXPECT_EQ(rig.WindowAttr(column, 7), 0x03) << column;
  EXPECT_EQ(rig.pager.ChatReason.str(), "@X03ChAt REASON: " + reason.substr(0, 28));
}

TEST(Pager, MarkupInTheReasonIsShownAsTypedAndNothingActs) {
  const std::string cases[] = {"@CLS@",
                               "@X4F",
                               "@HANGUP@",
                               "@PAUSE@",
                               "a\x01"
                               "b",
                               "@X1Fred@CLS@"};
  for (const std::string& reason : cases) {
    SCOPED_TRACE(reason);
    PagerRig rig;
    EXPECT_EQ(rig.Run(reason + "\r"), 0);
    // Echoed as typed, no prompt and no hang-up: the whole page follows.
    EXPECT_EQ(rig.Wire(), TitleOnTheWire() + PromptOnTheWire() + reason + kLineEnd +
                              PagingOnTheWire() + FramesOnTheWire(48) + ClosingOnTheWire() +
                              Goto(1, 12));
    EXPECT_EQ(rig.recorder.tones.size(), 48u);
    EXPECT_EQ(rig.line.dtr_drops(), 0);
    // The sysop's screen keeps the art and shows the reason in the label's colour.
    EXPECT_EQ(rig.WindowRow(4), TrimRight(ArtRow(1)));
    EXPECT_EQ(rig.WindowRow(7), Overlay(ArtRow(4), 16, "ChAt REASON: " + reason));
    for (std::size_t column = 16; column < 16 + 13 + reason.size(); ++column)
      EXPECT_EQ(rig.WindowAttr(static_cast<int>(column), 7), 0x03) << column;
    EXPECT_EQ(rig.pager.ChatReason.str(), "@X03ChAt REASON: " + reason);
  }
}

TEST(Pager, OnAMonochromeBoardTheCaptureHoldsTheLinesOnTheScreen) {
  for (bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome);
    PagerRig rig;
    rig.config.SetBool(kit::BoardConfig::kMonochrome, monochrome);
    rig.config.SetStr(kit::BoardConfig::kCaptureDir, rig.board.dir());
    rig.info.SetBool(kit::DoorInfo::kCaptureOn, true);
    EXPECT_EQ(rig.Run("\r"), 0);
    EXPECT_EQ(rig.door.machine.video.segment(), monochrome ? 0xB000 : 0xB800);
    const std::vector<std::uint8_t> bytes = rig.board.Read("KORCAP.1");
    const std::string capture(bytes.begin(), bytes.end());
    for (int n = 1; n <= 8; ++n) {
      std::string row = ArtRow(n);
      row.resize(80, ' ');
      EXPECT_NE(capture.find(row + "\r\n"), std::string::npos) << n;
    }
    EXPECT_EQ(capture.find('\0'), std::string::npos);
  }
}

TEST(Pager, FortyEightTonesOf150MsBetween100And399Hz) {
  PagerRig rig;
  rig.Run("page\r");
  const std::vector<Tone>& tones = rig.recorder.tones;
  ASSERT_EQ(tones.size(), 48u);
  for (const Tone& t : tones) {
    EXPECT_EQ(t.off_ms - t.on_ms, 150);
    EXPECT_GE(t.hz, 100u);
    EXPECT_LE(t.hz, 399u);
  }
  EXPECT_EQ(tones.back().off_ms - tones.front().on_ms, 48 * 150);
  EXPECT_EQ(rig.WindowRow(11), GlyphRow(48));
  EXPECT_EQ(rig.WindowRow(9), kClosingRow);
}

TEST(Pager, AKeyDuringAFrameEndsThePagingThere) {
  for (bool from_sysop : {true, false}) {
    for (int k : {1, 23, 24, 25, 47, 48}) {
      SCOPED_TRACE(testing::Message()
                   << (from_sysop ? "sysop" : "caller") << " key in frame " << k);
      PagerRig rig;
      rig.recorder.on_tone = [&](int tone) {
        if (tone != k) return;
        if (from_sysop) {
          rig.door.machine.keyboard.Push('q', 0x10);
        } else {
          rig.line.Feed("q");
        }
      };
      EXPECT_EQ(rig.Run("hi\r"), 0);
      EXPECT_EQ(rig.recorder.tones.size(), static_cast<std::size_t>(k));
      EXPECT_EQ(rig.pager.frame, 48);
      EXPECT_EQ(rig.Wire(), TitleOnTheWire() + PromptOnTheWire() + "hi" + kLineEnd +
                                PagingOnTheWire() + FramesOnTheWire(k) + Goto(8, 9) + Goto(1, 12));
      EXPECT_EQ(rig.WindowRow(11), GlyphRow(k));
      EXPECT_EQ(rig.WindowRow(9), kPleaseWaitRow);
      EXPECT_EQ(rig.NodeStatus(), 6);
      if (from_sysop) {
        // Nobody read the key: it waits in the keyboard buffer for the board.
        EXPECT_EQ(rig.door.machine.keyboard.buffered(), 1u);
        EXPECT_EQ(rig.door.machine.keyboard.ReadKey(), 'q');
      }
    }
  }
}

TEST(Pager, LostCarrierAtThePromptEndsThroughTheLostCarrierPath) {
  PagerRig rig;
  rig.config.SetStr(kit::BoardConfig::kHangUpText, "Bye");
  int waits = 0;
  rig.waiter.on_wait = [&] {
    if (++waits == 1) rig.line.Feed("par");
    if (waits == 2) rig.line.SetCarrier(false);
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(rig.NodeStatus(), 0);
  EXPECT_TRUE(rig.recorder.tones.empty());
  EXPECT_FALSE(rig.pager.PageRequested);
  EXPECT_NE(rig.ScreenText().find("Lost carrier"), std::string::npos);
  // The closing path's hang-up text, which the normal end never sends.
  EXPECT_EQ(rig.Wire(), TitleOnTheWire() + PromptOnTheWire() + "par" + "Bye\r\r");
}

TEST(Pager, LostCarrierDuringTheAnimationEndsThroughTheLostCarrierPath) {
  PagerRig rig;
  rig.recorder.on_tone = [&](int tone) {
    if (tone == 10) rig.line.SetCarrier(false);
  };
  rig.config.SetStr(kit::BoardConfig::kHangUpText, "Bye");
  EXPECT_EQ(rig.Run("hello\r"), 0);
  EXPECT_EQ(rig.recorder.tones.size(), 10u);
  EXPECT_EQ(rig.NodeStatus(), 0);
  EXPECT_NE(rig.ScreenText().find("Lost carrier"), std::string::npos);
  EXPECT_EQ(rig.Wire(), TitleOnTheWire() + PromptOnTheWire() + "hello" + kLineEnd +
                            PagingOnTheWire() + FramesOnTheWire(10) + "Bye\r\r");
}

TEST(Pager, ALocalNodeShowsEverythingAndSendsNothing) {
  PagerRig rig;
  rig.config.SetI32(kit::BoardConfig::kPortSpeed, 0);
  rig.waiter.on_wait = [&] {
    for (char c : std::string("local test\r"))
      rig.door.machine.keyboard.Push(static_cast<std::uint8_t>(c), 0);
    rig.waiter.on_wait = nullptr;
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(rig.Wire(), "");
  EXPECT_EQ(rig.recorder.tones.size(), 48u);
  EXPECT_EQ(rig.WindowRow(7), Overlay(ArtRow(4), 16, "ChAt REASON: local test"));
  EXPECT_EQ(rig.WindowRow(9), kClosingRow);
  EXPECT_EQ(rig.NodeStatus(), 6);
}

// What the host's page command is given, and when: once, as the paging begins.
struct PageCall {
  int node;
  std::string caller;
  std::string reason;
  std::size_t tones_before;
};

TEST(Pager, ThePageCommandStartsOnceWhenThePagingBegins) {
  struct Case {
    const char* typed;
    std::uint8_t available;
    std::optional<std::string> reason;  // none: the sysop is not paged
  };
  const std::string full = "\"q\" $(id); \x81\tabcdefghijklmnopqrstuvwxy";  // 38 typed
  const Case cases[] = {
      {"need help\r", 1, "need help"},
      {"abc\x0a\x01"
       "def\r",
       1,
       "abc\x0a\x01"
       "def"},  // the host leaves out the controls
      {"\"q\" $(id); \x81\tabcdefghijklmnopqrstuvwxyz0123\r", 1, full},
      {" \r", 1, std::nullopt},
      {"need help\r", 0, std::nullopt},
  };
  ASSERT_EQ(full.size(), 38u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    PagerRig rig;
    rig.info.SetU8(kit::DoorInfo::kSysopAvailable, c.available);
    std::vector<PageCall> calls;
    rig.door.run.host.start_page_command = [&](std::uint8_t node, std::string_view caller,
                                               std::string_view reason) {
      calls.push_back({node, std::string(caller), std::string(reason), rig.recorder.tones.size()});
    };
    EXPECT_EQ(rig.Run(c.typed), 0);
    if (!c.reason) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].node, 1);
    EXPECT_EQ(calls[0].caller, "Ann Caller");
    EXPECT_EQ(calls[0].reason, *c.reason);
    EXPECT_EQ(calls[0].tones_before, 0u);
    EXPECT_EQ(rig.recorder.tones.size(), 48u);  // the page itself goes on as ever
  }
}

}  // namespace
}  // namespace pager

namespace pager {
namespace {

// A sysop key that stops the paging is carried out as at a prompt, then the door ends as
// after a page; a caller's key and a plain local key are covered above (left unread).
TEST(Pager, ASysopKeyThatStopsThePagingIsCarriedOut) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    int exit_code;
    int node_status;
  };
  const Case cases[] = {
      {"F1", pc::scan::kF1, 0, 6},
      {"Alt-H", pc::scan::kAltH, 0, 0},
      {"Alt-X", pc::scan::kAltX, 100, 0},
      {"PgUp", pc::scan::kPgUp, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerRig rig;
    std::vector<int> statuses_in_chat;
    std::vector<std::string> moments;  // the page's moments, with the tones before each
    int waits = 0;                     // the chat's waits, counted past the tone's call
    rig.door.run.host.page_moment = [&](bool paging, std::string_view reason) {
      moments.push_back((paging ? "start " + std::string(reason) : std::string("end")) + " " +
                        std::to_string(rig.recorder.tones.size()) +
                        (statuses_in_chat.empty() ? "" : " after the chat"));
    };
    rig.recorder.on_tone = [&](int tone) {
      if (tone != 3) return;
      rig.door.machine.keyboard.Push(0, c.scan);
      if (c.scan != pc::scan::kF1) return;
      // In the chat: the caller types, the sysop answers, F1 ends the chat.
      rig.waiter.on_wait = [&] {
        ++waits;
        if (waits == 1) rig.line.Feed("hey");
        if (waits == 2) {
          statuses_in_chat.push_back(rig.NodeStatus().value_or(-1));
          for (char ch : std::string("yo")) rig.door.machine.keyboard.Push(ch, 0);
        }
        if (waits == 3) rig.door.machine.keyboard.Push(0, pc::scan::kF1);
      };
    };
    EXPECT_EQ(rig.Run("hi\r"), c.exit_code);
    EXPECT_EQ(rig.recorder.tones.size(), 3u);
    EXPECT_EQ(moments, (std::vector<std::string>{"start hi 0", "end 3"}));
    EXPECT_EQ(rig.NodeStatus(), c.node_status);
    EXPECT_EQ(rig.door.machine.keyboard.buffered(), 0u);  // the key was read
    EXPECT_EQ(rig.Wire().find("dOSENt WhANt"), std::string::npos);
    if (c.scan == pc::scan::kF1) {
      EXPECT_EQ(statuses_in_chat, std::vector<int>{17});
      const std::string screen = rig.ScreenText();
      EXPECT_NE(screen.find("hey"), std::string::npos) << screen;
      EXPECT_NE(rig.Wire().find("yo"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pager

namespace pager {
namespace {

// The sysop's screen after a whole local page is the same whatever the board gave: the
// caller record, or a drop file with no page length or a length of 0.
TEST(Pager, TheSysopsScreenIsTheSameFromEveryDropFileFormat) {
  auto screen_of = [](const std::string& drop_name, const std::string& drop) {
    PagerRig rig;
    rig.config.SetI32(kit::BoardConfig::kPortSpeed, 0);
    if (!drop_name.empty()) {
      rig.board.Write(drop_name, std::vector<std::uint8_t>(drop.begin(), drop.end()));
      rig.door.dos.env["DOORKIT_DROPFILE"] = rig.board.file(drop_name).string();
      rig.info.SetU8(kit::DoorInfo::kPageLength, 0);  // the template gives none either
    }
    rig.waiter.on_wait = [&] {
      for (char c : std::string("local test\r"))
        rig.door.machine.keyboard.Push(static_cast<std::uint8_t>(c), 0);
      rig.waiter.on_wait = nullptr;
    };
    EXPECT_EQ(rig.Run(), 0);
    // Below the status bar, which names the caller as each format spells it.
    const std::string text = rig.ScreenText();
    return text.substr(text.find('\n', text.find('\n') + 1) + 1);
  };
  auto lines = [](std::vector<std::string> l) {
    std::string s;
    for (const std::string& x : l) s += x + "\r\n";
    return s;
  };
  std::vector<std::string> door_sys(52, "");
  door_sys[0] = "COM0:";
  door_sys[3] = "1";
  door_sys[9] = "Ann Caller";
  door_sys[14] = "20";
  door_sys[18] = "60";
  door_sys[19] = "GR";
  door_sys[20] = "0";  // page length 0
  const std::string reference = screen_of("", "");
  const std::pair<std::string, std::string> drops[] = {
      {"DOOR32.SYS",
       lines({"0", "0", "0", "Board", "1", "Ann Caller", "ann", "20", "60", "1", "1"})},
      {"DOOR.SYS", lines(door_sys)},
      {"DORINFO1.DEF", lines({"Board", "MARA", "QUILL", "COM0", "0 BAUD,N,8,1", "0", "ANN",
                              "CALLER", "Port Ellis", "1", "20", "60", "1"})},
  };
  for (const auto& [name, text] : drops) {
    SCOPED_TRACE(name);
    EXPECT_EQ(screen_of(name, text), reference);
  }
}

}  // namespace
}  // namespace pager
