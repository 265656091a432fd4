// The caller's screen size: from the telnet client's window-size reports, from the
// terminal's cursor-position answers, and the fall-back when nothing answers; the
// answers never reach a key reader, the caller's keys around them all do.
#include "kit/input/screen_size.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/input/input.h"
#include "kit/input/key_press.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/host/line/utf8_filter.h"

namespace kit {
namespace {

// Telnet option bytes: IAC (255), then DO, WILL or WONT (253, 251, 252), then option 31, the
// window size. DO is what the tests expect on the wire; WILL and WONT are the scripted client's
// answers.
const std::string kIacDoNaws = "\xff\xfd\x1f";
const std::string kIacWillNaws = "\xff\xfb\x1f";
const std::string kIacWontNaws = "\xff\xfc\x1f";
// A terminal answers this with ESC [ row ; column R, the row first and both counted from 1:
// "\x1b[50;132R" means 132 columns by 50 rows.
const std::string kAsk = "\x1b[6n";

// Wraps the size bytes in the telnet subnegotiation frame. They are width then height, two bytes
// each with the high byte first, and go in as given: a 255 among them must already be doubled by
// the caller.
std::string Naws(std::string size_bytes) {
  return "\xff\xfa\x1f" + size_bytes + "\xff\xf0";
}

constexpr std::uint64_t kStepMs = 10;

// The far end: a scripted answer to each cursor-position request (nothing once the
// script runs out), and bytes due at moments of the clock.
struct CallerScreen : ::testing::Test {
  // The answers are fed from the waiter's hook, so they arrive while the code under test is
  // waiting, as from a real line. The caller starts as an ANSI one; a test that needs another kind
  // changes the door information before it asks.
  CallerScreen() {
    door.machine.AttachWaiter(&waiter);
    testing::GiveTime(door.run, 24 * 3600);
    door.run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    waiter.on_wait = [this] { Answer(); };
  }
  void Telnet() { door.line.SetFilter(std::make_unique<host::TelnetFilter>()); }
  // `seen` remembers how far the wire has been searched, so a request found at one wait is not
  // answered again at the next. A request beyond the script still moves `seen` on but gets no
  // answer.
  void Answer() {
    std::size_t at;
    while ((at = door.line.wire().find(kAsk, seen)) != std::string::npos) {
      seen = at + kAsk.size();
      if (next_answer < answers.size()) door.line.Feed(answers[next_answer++]);
    }
    // The request stays on the wire, so the answer is cleared once fed; otherwise each later wait
    // would send it again.
    if (!on_do_naws.empty() && door.line.wire().find(kIacDoNaws) != std::string::npos) {
      door.line.Feed(on_do_naws);
      on_do_naws.clear();
    }
  }
  // Measures the door's clock, not real time, so a result of 0 means that the body did not wait.
  std::uint64_t Timed(const std::function<void()>& body) {
    const std::uint64_t start = door.clock.elapsed_ms();
    body();
    return door.clock.elapsed_ms() - start;
  }

  testing::SerialDoor door;
  testing::ClockAdvancingWaiter waiter{door.clock, kStepMs};
  // One entry for each cursor-position request, in order. An entry may carry the caller's keys
  // before or after the report, or hold only part of a sequence ahead of it.
  std::vector<std::string> answers;
  std::size_t next_answer = 0;
  std::size_t seen = 0;
  std::string on_do_naws;
};

void ExpectSize(ScreenSize got, int columns, int rows) {
  EXPECT_EQ(got.columns, columns);
  EXPECT_EQ(got.rows, rows);
}

TEST_F(CallerScreen, TelnetWindowSizeAndItsResizes) {
  Telnet();
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  // 0x0064 is 100 and 0x0028 is 40.
  on_do_naws = kIacWillNaws + Naws(std::string("\x00\x64\x00\x28", 4));  // 100 x 40
  ExpectSize(CallerScreenSize(door.run), 100, 40);
  EXPECT_EQ(door.TakeWire(), kIacDoNaws);
  // The client's window changes; a 255 in the report comes doubled.
  door.Feed(Naws(std::string("\x00\xff\xff\x00\x32", 5)));
  // The doubled 255 counts as one byte, so the width is 0x00FF = 255 and the height 0x0032 = 50.
  // The empty wire below shows that this size came from the report alone, without a new request.
  ExpectSize(CallerScreenSize(door.run), 255, 50);
  EXPECT_EQ(door.TakeWire(), "");
}

TEST_F(CallerScreen, TelnetClientThatRefusesIsAskedWithTheCursorProbe) {
  Telnet();
  on_do_naws = kIacWontNaws;
  answers = {"\x1b[5;1R", "\x1b[50;132R"};
  ExpectSize(CallerScreenSize(door.run), 132, 50);
  // The order matters: the telnet question goes first, then the probe learns where the cursor is
  // (5;1) before it moves to the far corner, since it needs that place to put the cursor back.
  EXPECT_EQ(door.TakeWire(), kIacDoNaws + kAsk + "\x1b[999;999H" + kAsk + "\x1b[5;1H");
}

TEST_F(CallerScreen, CursorProbeOnARawLineAndTheCallersKeysAroundIt) {
  door.Feed("ab");
  // The reports are cut out from between keys: "c" and an up arrow come before the first one. In
  // the second, a lone ESC [ stands right before the real report and must survive as two keys,
  // with "d" after it.
  answers = {"c\x1b[A\x1b[12;7R", "\x1b[\x1b[24;80Rd"};
  ExpectSize(CallerScreenSize(door.run), 80, 24);
  EXPECT_EQ(door.TakeWire(), kAsk + "\x1b[999;999H" + kAsk + "\x1b[12;7H");
  // Asked once: the size is kept, nothing more is sent.
  ExpectSize(CallerScreenSize(door.run), 80, 24);
  EXPECT_EQ(door.TakeWire(), "");
  std::vector<std::pair<int, int>> keys;
  for (int i = 0; i < 6; ++i) {
    KeyPress k = ReadKeyPress(door.run);
    keys.emplace_back(k.ch, k.scan);
  }
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{
                      {'a', 0}, {'b', 0}, {'c', 0}, {0, keys::kUp}, {27, 0}, {'[', 0}}));
  EXPECT_EQ(ReadKeyPress(door.run).ch, 'd');
}

TEST_F(CallerScreen, TheAnswerNeverReachesAPrompt) {
  answers = {"hi\x1b[3;3R", " there\x1b[25;80R"};
  ExpectSize(CallerScreenSize(door.run), 80, 25);
  door.TakeWire();
  door.Feed("\r");
  // The typed text was split around both reports; joined again it must read as one line, with no
  // trace of "3;3R" or "25;80R".
  EXPECT_EQ(InputLine(door.run, 40).str(), "hi there");
}

struct Fallback {
  const char* name;
  bool telnet;
  // 0 stands for a board that gives no page length, for which 25 rows are expected.
  int page_length;
  int rows;
};

class NothingAnswers : public CallerScreen, public ::testing::WithParamInterface<Fallback> {};

TEST_P(NothingAnswers, EightyColumnsAndThePageLengthWithinTheBound) {
  if (GetParam().telnet) Telnet();
  door.run.info.SetU8(DoorInfo::kPageLength, static_cast<std::uint8_t>(GetParam().page_length));
  ScreenSize size{};
  // One wait for the telnet answer, one for the cursor report.
  const std::uint64_t waited = Timed([&] { size = CallerScreenSize(door.run); });
  ExpectSize(size, 80, GetParam().rows);
  // Each wait may overrun its 500 ms by two clock steps: at most 520 ms on a raw line and 1040 ms
  // on a telnet line.
  EXPECT_LE(waited, (GetParam().telnet ? 2 : 1) * (500 + 2 * kStepMs));
  EXPECT_GE(waited, 500u);
  // The next call asks nothing again and does not wait.
  door.TakeWire();
  EXPECT_EQ(Timed([&] { size = CallerScreenSize(door.run); }), 0u);
  ExpectSize(size, 80, GetParam().rows);
  EXPECT_EQ(door.TakeWire(), "");
}

INSTANTIATE_TEST_SUITE_P(RawAndTelnet, NothingAnswers,
                         ::testing::Values(Fallback{"RawNoPageLength", false, 0, 25},
                                           Fallback{"RawPageLength", false, 23, 23},
                                           Fallback{"TelnetPageLength", true, 40, 40}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CallerScreen, AnAnswerThatComesTooLateIsNoKey) {
  // No answer is scripted, so this call gives up with its request still open, and the reports fed
  // below arrive after it has returned.
  ExpectSize(CallerScreenSize(door.run), 80, 25);
  door.Feed("\x1b[7;9Rk\x1b[7;9R");
  EXPECT_EQ(ReadKeyPress(door.run).ch, 'k');
  // One report was due: a second one is the caller's, given as typed.
  EXPECT_EQ(ReadKeyPress(door.run).ch, 27);
}

TEST_F(CallerScreen, AnAsciiCallerIsSentNoAnsiRequest) {
  door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
  ExpectSize(CallerScreenSize(door.run), 80, 25);
  EXPECT_EQ(door.TakeWire(), "");
}

TEST_F(CallerScreen, ALocalRunAsksNothing) {
  // The graphics mode is still ANSI here, so it is the local flag alone that keeps the wire empty.
  door.run.info.SetBool(DoorInfo::kLocalOnly, true);
  ExpectSize(CallerScreenSize(door.run), 80, 25);
  EXPECT_EQ(door.TakeWire(), "");
}

struct Utf8Case {
  const char* name;
  std::string after;  // the answer after the two-byte character
  bool utf8;
};

class TerminalProbe : public CallerScreen, public ::testing::WithParamInterface<Utf8Case> {};

TEST_P(TerminalProbe, TheCursorsAdvanceTellsUtf8) {
  // The cursor starts in column 10, and the third answer decides: column 11 means the two bytes
  // drew one character, column 12 that they drew two.
  answers = {"\x1b[4;10R", "\x1b[25;80R", GetParam().after};
  CallerTerminal t = ProbeCallerTerminal(door.run);
  EXPECT_TRUE(t.ansi);
  EXPECT_EQ(t.utf8, GetParam().utf8);
  // Two blanks are written over the test character because a terminal without UTF-8 has filled two
  // cells. The cursor is set back both before and after them.
  EXPECT_EQ(door.TakeWire(), kAsk + "\x1b[999;999H" + kAsk + "\x1b[4;10H" + "\xc3\xa9" + kAsk +
                                 "\x1b[4;10H  \x1b[4;10H");
}

INSTANTIATE_TEST_SUITE_P(Answers, TerminalProbe,
                         ::testing::Values(Utf8Case{"OneCell", "\x1b[4;11R", true},
                                           Utf8Case{"TwoCells", "\x1b[4;12R", false},
                                           Utf8Case{"NoAnswer", "", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CallerScreen, OnALineThatTranslatesTheCharacterGoesOutAsTheSameTwoBytes) {
  door.line.SetFilter(std::make_unique<host::Utf8Filter>());
  answers = {"\x1b[4;10R", "\x1b[25;80R", "\x1b[4;11R"};
  EXPECT_TRUE(ProbeCallerTerminal(door.run).utf8);
  // The two bytes must pass the translating filter as one character; translated one by one they
  // would reach the terminal as something else.
  EXPECT_NE(door.TakeWire().find("\x1b[4;10H\xc3\xa9\x1b[6n"), std::string::npos);
}

TEST_F(CallerScreen, ATerminalThatDoesNotAnswerIsNoAnsiTerminal) {
  CallerTerminal t = ProbeCallerTerminal(door.run);
  EXPECT_FALSE(t.ansi);
  EXPECT_FALSE(t.utf8);
  // After one unanswered request the probe stops: the cursor is not moved and no test character is
  // drawn.
  EXPECT_EQ(door.TakeWire(), kAsk);
}

}  // namespace
}  // namespace kit
