// The door's key reader: the caller's terminal keys decoded on a raw and a telnet line
// (sequences split across reads, a lone ESC, sequences that are no key), and the
// sysop's keys beside them.
#include "kit/input/key_press.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/input/input.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/host/line/telnet_filter.h"

namespace kit {
namespace {

using Key = std::pair<int, int>;  // ch, scan

// The cast through unsigned char makes '\xff' 255, as KeyPress holds it, where a signed char would
// give -1.
Key Ch(char c) {
  return {static_cast<unsigned char>(c), 0};
}
Key Ext(std::uint8_t scan) {
  return {0, scan};
}

// Steps well below the ESC wait let a test place bytes inside or outside it and measure when it
// ends.
constexpr std::uint64_t kStepMs = 5;

// The caller's bytes in pieces, each arriving at its moment after the first read.
struct Piece {
  std::uint64_t at_ms;
  std::string bytes;
};

struct KeyCase {
  const char* name;
  std::vector<Piece> typed;
  std::vector<Key> keys;
};

// The bool selects a telnet or a raw line. Bytes are fed from the waiter's callback, so a piece
// that is due later arrives while the reader is already waiting, as on a real line.
struct CallerKeys : ::testing::TestWithParam<std::tuple<bool, KeyCase>> {
  CallerKeys() {
    door.machine.AttachWaiter(&waiter);
    door.machine.keyboard.AttachSource(&sysop);
    testing::GiveTime(door.run, 24 * 3600);
    if (telnet()) door.line.SetFilter(std::make_unique<host::TelnetFilter>());
    waiter.on_wait = [this] { FeedDue(); };
  }
  bool telnet() const { return std::get<0>(GetParam()); }

  void Type(std::vector<Piece> pieces) {
    // The start is taken before feeding, so a piece at 0 is on the line before the first read and
    // later ones count from the same moment.
    start_ms = door.clock.elapsed_ms();
    pending = std::move(pieces);
    FeedDue();
  }
  void FeedDue() {
    // Pieces go out strictly in list order: one that is not yet due holds back those behind it, so
    // a list must be sorted by time.
    while (!pending.empty() && door.clock.elapsed_ms() >= start_ms + pending.front().at_ms) {
      door.line.Feed(pending.front().bytes);
      pending.erase(pending.begin());
    }
  }
  // Asks for exactly n keys. One too many would wait on until inactivity ends the run, so callers
  // pass the number they expect.
  std::vector<Key> Read(std::size_t n) {
    std::vector<Key> got;
    for (std::size_t i = 0; i < n; ++i) {
      KeyPress k = ReadKeyPress(door.run);
      got.emplace_back(k.ch, k.scan);
    }
    return got;
  }

  testing::SerialDoor door;
  testing::ClockAdvancingWaiter waiter{door.clock, kStepMs};
  testing::ScriptedKeys sysop;
  std::vector<Piece> pending;
  std::uint64_t start_ms = 0;
};

TEST_P(CallerKeys, DecodesWhatTheCallerTyped) {
  const KeyCase& c = std::get<1>(GetParam());
  Type(c.typed);
  // Reading only the expected number would miss surplus keys, hence the checks after it on the
  // queue, the pieces and the line.
  EXPECT_EQ(Read(c.keys.size()), c.keys);
  // Nothing is left over: no key queued and no byte on the line.
  EXPECT_TRUE(door.run.caller_keys.keys.empty());
  EXPECT_TRUE(pending.empty());
  EXPECT_FALSE(ComCharReady(door.run));
}

std::vector<Piece> At0(std::string bytes) {
  return {{0, std::move(bytes)}};
}

// The ESC wait starts afresh for each byte. In SplitInThreeReads the bytes come at 0, 30 and 60
// ms: the whole takes longer than 50 ms, but no gap does, so F5 is decoded. In
// LoneEscThenASequenceTailLater the gap is 200 ms, so ESC is given alone and the tail as plain
// characters.
const KeyCase kKeyCases[] = {
    {"Plain", At0("aZ \r"), {Ch('a'), Ch('Z'), Ch(' '), Ch('\r')}},
    {"CsiArrows",
     At0("\x1b[A\x1b[B\x1b[C\x1b[D"),
     {Ext(keys::kUp), Ext(keys::kDown), Ext(keys::kRight), Ext(keys::kLeft)}},
    {"Ss3Arrows",
     At0("\x1bOA\x1bOB\x1bOC\x1bOD"),
     {Ext(keys::kUp), Ext(keys::kDown), Ext(keys::kRight), Ext(keys::kLeft)}},
    {"HomeEndLetters", At0("\x1b[H\x1b[F"), {Ext(keys::kHome), Ext(keys::kEnd)}},
    {"EditingKeysTilde",
     At0("\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~"),
     {Ext(keys::kHome), Ext(keys::kIns), Ext(keys::kDel), Ext(keys::kEnd), Ext(keys::kPgUp),
      Ext(keys::kPgDn)}},
    {"F1ToF4Ss3",
     At0("\x1bOP\x1bOQ\x1bOR\x1bOS"),
     {Ext(keys::kF1), Ext(keys::kF2), Ext(keys::kF3), Ext(keys::kF4)}},
    {"F1ToF4Tilde",
     At0("\x1b[11~\x1b[12~\x1b[13~\x1b[14~"),
     {Ext(keys::kF1), Ext(keys::kF2), Ext(keys::kF3), Ext(keys::kF4)}},
    {"F5ToF12",
     At0("\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"),
     {Ext(keys::kF5), Ext(keys::kF6), Ext(keys::kF7), Ext(keys::kF8), Ext(keys::kF9),
      Ext(keys::kF10), Ext(keys::kF11), Ext(keys::kF12)}},
    {"CtrlUpWithModifier", At0("\x1b[1;5A"), {Ext(pc::scan::kCtrlUp)}},
    {"SplitAfterCsi", {{0, "\x1b["}, {20, "A"}}, {Ext(keys::kUp)}},
    {"SplitInThreeReads", {{0, "\x1b"}, {30, "[1"}, {60, "5~"}}, {Ext(keys::kF5)}},
    {"LoneEscThenASequenceTailLater", {{0, "\x1b"}, {200, "[A"}}, {Ch('\x1b'), Ch('['), Ch('A')}},
    {"EscAndBracketLeftHanging", {{0, "\x1b["}, {200, "A"}}, {Ch('\x1b'), Ch('['), Ch('A')}},
    {"UnknownCsiAsItsCharacters",
     At0("\x1b[31m"),
     {Ch('\x1b'), Ch('['), Ch('3'), Ch('1'), Ch('m')}},
    {"UnknownTildeNumber", At0("\x1b[99~"), {Ch('\x1b'), Ch('['), Ch('9'), Ch('9'), Ch('~')}},
    {"UnknownSs3", At0("\x1bOz"), {Ch('\x1b'), Ch('O'), Ch('z')}},
    {"EscWithALetter", At0("\x1bx"), {Ch('\x1b'), Ch('x')}},
    {"EscEscBeginsTheNextSequence", At0("\x1b\x1b[A"), {Ch('\x1b'), Ext(keys::kUp)}},
    {"ControlByteBreaksTheSequence",
     At0("\x1b[2\rq"),
     {Ch('\x1b'), Ch('['), Ch('2'), Ch('\r'), Ch('q')}},
    {"NulIsNoKey", At0(std::string("a\0b", 3)), {Ch('a'), Ch('b')}},
};

// Every case runs on both kinds of line with the same expected keys, since the telnet filter must
// not change what is decoded.
INSTANTIATE_TEST_SUITE_P(RawAndTelnet, CallerKeys,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kKeyCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Telnet" : "Raw") +
                                  std::get<1>(info.param).name;
                         });

// The fixture is reused for its line setup; of the parameter only the telnet flag matters, and the
// key case merely completes the tuple.
struct EscWait : CallerKeys {};

TEST_P(EscWait, ALoneEscIsTheEscKeyOnceTheEscWaitIsOver) {
  Type({{0, "\x1b"}, {500, "z"}});
  EXPECT_EQ(Read(1), std::vector<Key>{Ch('\x1b')});
  const std::uint64_t waited = door.clock.elapsed_ms() - start_ms;
  // The wait may not end before 50 ms, or a slowly sent sequence would fall apart; two clock steps
  // of slack cover the coarse clock.
  EXPECT_GE(waited, 50u);
  EXPECT_LE(waited, 50u + 2 * kStepMs);
  EXPECT_EQ(Read(1), std::vector<Key>{Ch('z')});
}

// The first read takes all five bytes off the line, returns ESC and queues the other four. The
// line is then empty, so KeyWaiting has to look at the queue too, or a door that polls before
// reading would never fetch them.
TEST_P(EscWait, KeyWaitingSeesTheRestOfASequenceThatIsNoKey) {
  Type(At0("\x1b[31m"));
  EXPECT_EQ(Read(1), std::vector<Key>{Ch('\x1b')});
  EXPECT_FALSE(ComCharReady(door.run));
  EXPECT_TRUE(KeyWaiting(door.run));
  EXPECT_EQ(Read(4), (std::vector<Key>{Ch('['), Ch('3'), Ch('1'), Ch('m')}));
  EXPECT_FALSE(KeyWaiting(door.run));
}

INSTANTIATE_TEST_SUITE_P(RawAndTelnet, EscWait,
                         ::testing::Values(std::make_tuple(false, kKeyCases[0]),
                                           std::make_tuple(true, kKeyCases[0])));

// The telnet line's own bytes inside a sequence are the protocol's, never part of a key.
struct TelnetCallerKeys : CallerKeys {};

TEST_P(TelnetCallerKeys, CommandsInsideASequenceAreStripped) {
  // FF F1 is a telnet command, no operation, and vanishes between "[" and "B", which still make
  // Down. A doubled FF stands for one data byte FF, which arrives as a character.
  Type({{0, "\x1b[\xff\xf1"}, {20, "B\xff\xff"}});
  EXPECT_EQ(Read(2), (std::vector<Key>{Ext(keys::kDown), Ch('\xff')}));
}

INSTANTIATE_TEST_SUITE_P(Telnet, TelnetCallerKeys,
                         ::testing::Values(std::make_tuple(true, kKeyCases[0])));

// The sysop's side: a key with a sysop action never reaches the door; the rest do.
struct SysopKeysAtReadKeyPress : CallerKeys {};

// Four keys are typed but only three are read: Alt-C is used up by its action and the reader goes
// on waiting within the same call. The flag is compared with its value beforehand, so the test
// does not depend on the default.
TEST_P(SysopKeysAtReadKeyPress, ActionsStayTheSysopsTheRestReachTheDoor) {
  const bool available = door.run.info.SysopAvailableFlag();
  sysop.TypeExtended(pc::scan::kAltC);  // toggles "sysop available", waits on
  sysop.TypeExtended(keys::kUp);        // swallowed at a prompt, the door's here
  sysop.TypeExtended(keys::kF12);       // no action at all
  sysop.Type("q");
  EXPECT_EQ(Read(3), (std::vector<Key>{Ext(keys::kUp), Ext(keys::kF12), Ch('q')}));
  EXPECT_NE(door.run.info.SysopAvailableFlag(), available);
}

// While the reader waits for the rest of a sequence, a local key cuts that wait short. The ESC is
// then given as a character and the "s" stays in the keyboard for the second read.
TEST_P(SysopKeysAtReadKeyPress, ALocalKeyEndsTheWaitForASequence) {
  Type(At0("\x1b"));
  sysop.Type("s");
  EXPECT_EQ(Read(2), (std::vector<Key>{Ch('\x1b'), Ch('s')}));
  // The ESC did not wait out its time: the sysop's key came first.
  EXPECT_LT(door.clock.elapsed_ms(), 50u);
}

// Only a raw line is used here, as the keys under test come from the sysop's keyboard and the one
// caller byte is a plain ESC.
INSTANTIATE_TEST_SUITE_P(Raw, SysopKeysAtReadKeyPress,
                         ::testing::Values(std::make_tuple(false, kKeyCases[0])));

}  // namespace
}  // namespace kit
