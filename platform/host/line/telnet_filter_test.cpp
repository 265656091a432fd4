#include "platform/host/line/telnet_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

using namespace telnet;

std::string Name(std::uint8_t b) {
  switch (b) {
    case kIac:
      return "IAC";
    case kDont:
      return "DONT";
    case kDo:
      return "DO";
    case kWont:
      return "WONT";
    case kWill:
      return "WILL";
    case kBinary:
      return "BINARY";
    case kEcho:
      return "ECHO";
    case kSuppressGoAhead:
      return "SGA";
    default:
      return std::to_string(b);
  }
}

// Feeds chunks and logs one line per effect: "door <bytes>" for what the door receives,
// "send IAC WILL ECHO" for each answer on the wire.
std::vector<std::string> Script(TelnetFilter& f, const std::vector<std::string>& chunks) {
  std::vector<std::string> log;
  for (const std::string& chunk : chunks) {
    std::string to_door, to_wire;
    f.FromWire(chunk, to_door, to_wire);
    if (!to_door.empty()) {
      std::string line = "door";
      for (unsigned char c : to_door) {
        line += ' ';
        line += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : Name(c);
      }
      log.push_back(line);
    }
    for (std::size_t i = 0; i + 2 < to_wire.size() + 2 && i < to_wire.size(); i += 3) {
      log.push_back("send " + Name(to_wire[i]) + " " + Name(to_wire[i + 1]) + " " +
                    Name(to_wire[i + 2]));
    }
  }
  return log;
}

std::string Iac(std::uint8_t verb, std::uint8_t option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

TEST(TelnetFilter, GreetingOffersEchoAndSuppressGoAhead) {
  TelnetFilter f;
  std::string out;
  f.Greeting(out);
  EXPECT_EQ(out, Iac(kWill, kEcho) + Iac(kWill, kSuppressGoAhead));
}

TEST(TelnetFilter, AnswersNegotiationOnceAndAcknowledgementsNotAtAll) {
  TelnetFilter f;
  std::string greeting;
  f.Greeting(greeting);
  EXPECT_EQ(Script(f, {Iac(kDo, kEcho) + Iac(kDo, kSuppressGoAhead),  // acks of our offers
                       Iac(kWill, 24),                                // terminal type: no
                       Iac(kWill, kSuppressGoAhead),                  // yes
                       Iac(kWill, kSuppressGoAhead),                  // said already
                       Iac(kDo, 31),                                  // window size: no
                       Iac(kDo, kBinary),                             // yes
                       Iac(kDont, kEcho),                             // off
                       Iac(kDont, kEcho),                             // already off
                       Iac(kWont, kSuppressGoAhead)}),
            (std::vector<std::string>{
                "send IAC DONT 24",
                "send IAC DO SGA",
                "send IAC WONT 31",
                "send IAC WILL BINARY",
                "send IAC WONT ECHO",
                "send IAC DONT SGA",
            }));
  EXPECT_TRUE(f.local_option(kBinary));
  EXPECT_FALSE(f.local_option(kEcho));
  EXPECT_FALSE(f.remote_option(kSuppressGoAhead));
}

TEST(TelnetFilter, CommandsAndSubnegotiationsAreStripped) {
  TelnetFilter f;
  std::string sb = std::string("\xFF\xFA\x18\x00VT100\xFF\xF0", 11);
  EXPECT_EQ(Script(f, {"a\xFF\xF1"
                       "b",  // NOP
                       "c\xFF\xF6"
                       "d",       // AYT
                       sb + "e",  // subnegotiation
                       "\xFF\xFA\x1F\xFF\xFF\x01\xFF\xF0"
                       "f"}),  // doubled IAC inside SB
            (std::vector<std::string>{"door a b", "door c d", "door e", "door f"}));
}

TEST(TelnetFilter, ASubnegotiationUpToTheBoundIsStrippedWhole) {
  TelnetFilter f;
  const std::string sb = "\xFF\xFA" + std::string(kMaxSubnegotiation, 'x') + "\xFF\xF0";
  EXPECT_EQ(Script(f, {sb + "e"}), (std::vector<std::string>{"door e"}));
  // A doubled IAC counts as two of its bytes.
  const std::string escaped =
      "\xFF\xFA" + std::string(kMaxSubnegotiation - 2, 'x') + "\xFF\xFF\xFF\xF0";
  EXPECT_EQ(Script(f, {escaped + "f"}), (std::vector<std::string>{"door f"}));
}

TEST(TelnetFilter, ASubnegotiationNeverClosedIsGivenUpAtTheBound) {
  TelnetFilter f;
  const std::string open = "\xFF\xFA\x18" + std::string(kMaxSubnegotiation - 1, 'x');
  EXPECT_EQ(Script(f, {open.substr(0, 100), open.substr(100), "hi\r",
                       "\xFF\xF0"
                       "a"}),
            (std::vector<std::string>{"door h i 13", "door a"}));
  // A later subnegotiation is bounded afresh; a close that comes late is only a command.
  EXPECT_EQ(Script(f, {"\xFF\xFA" + std::string(kMaxSubnegotiation, 'y') +
                       "\xFF\xF0"
                       "b"}),
            (std::vector<std::string>{"door b"}));
}

TEST(TelnetFilter, DoubledIacIsOneByte255) {
  TelnetFilter f;
  EXPECT_EQ(Script(f, {"x\xFF\xFFy"}), (std::vector<std::string>{"door x IAC y"}));
}

TEST(TelnetFilter, CrNulAndCrLfFoldToCr) {
  TelnetFilter f;
  EXPECT_EQ(Script(f, {std::string("a\r\0b\r\nc\rd\n\r", 11), std::string("\0e", 2)}),
            (std::vector<std::string>{"door a 13 b 13 c 13 d 10 13", "door e"}));
}

// Today's terminals send DEL for Backspace; the door edits lines on BS.
TEST(TelnetFilter, DelIsBackspaceAndALineEndSplitByACommandIsStillOneEnter) {
  TelnetFilter f;
  EXPECT_EQ(Script(f, {"tpyo\x7f\x7f\x7f",
                       "\x7f"
                       "ypo\r",
                       "\xFF\xF1"  // NOP between CR and LF
                       "\n",
                       "ok"}),
            (std::vector<std::string>{"door t p y o 8 8 8", "door 8 y p o 13", "door o k"}));
}

TEST(TelnetFilter, SequencesSplitAcrossFeedsResume) {
  TelnetFilter f;
  EXPECT_EQ(Script(f, {"a\xFF", "\xFD",
                       "\x01"
                       "b\r",
                       "\n", "\xFF",
                       "\xFF"
                       "c",
                       "\xFF\xFA\x18", std::string("\0xx\xFF", 4),
                       "\xF0"
                       "d"}),
            (std::vector<std::string>{"door a", "door b 13", "send IAC WILL ECHO", "door IAC c",
                                      "door d"}));
}

TEST(TelnetFilter, OutputDoubles255) {
  TelnetFilter f;
  std::string out;
  f.ToWire(
      "a\xFF"
      "b\xFF\xFF",
      out);
  EXPECT_EQ(out,
            "a\xFF\xFF"
            "b\xFF\xFF\xFF\xFF");
}

// Random bytes with IAC sequences cut anywhere: the filter neither loops nor grows its
// answers without bound, data bytes never exceed the input, and cut feeds give the same
// result as one feed.
TEST(TelnetFilter, RandomBytesCutAnywhereGiveTheSameResult) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::string in;
    int n = 1 + static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) {
      int pick = static_cast<int>(rng() % 6);
      in.push_back(static_cast<char>(pick == 0 ? 0xFF : pick == 1 ? 0xF0 + rng() % 16 : rng()));
    }
    TelnetFilter whole, cut;
    std::string door_whole, wire_whole, door_cut, wire_cut;
    whole.FromWire(in, door_whole, wire_whole);
    for (std::size_t i = 0; i < in.size();) {
      std::size_t len = 1 + rng() % 7;
      cut.FromWire(std::string_view(in).substr(i, len), door_cut, wire_cut);
      i += len;
    }
    EXPECT_EQ(door_cut, door_whole);
    EXPECT_EQ(wire_cut, wire_whole);
    EXPECT_LE(door_whole.size(), in.size());
    EXPECT_LE(wire_whole.size(), in.size());  // at most one 3-byte answer per 3-byte request
  }
}

// While the wire is behind, answers are held: only the last word per option and side, at
// most kMaxHeldReplies of them, given up once the wire has room.
TEST(TelnetFilter, HeldAnswersKeepTheLastWordPerOptionAndSide) {
  TelnetFilter f;
  std::string greeting, door, wire;
  f.Greeting(greeting);
  f.HoldReplies(true);
  std::string storm;
  for (int i = 0; i < 1000; ++i) storm += Iac(kDo, 99);
  storm += Iac(kDont, kEcho) + Iac(kDo, kEcho) + Iac(kDont, kEcho);  // echo: off, on, off
  storm += Iac(kWill, 99) + Iac(kWill, 24);                          // the peer's side
  f.FromWire(storm, door, wire);
  EXPECT_EQ(wire, "");
  EXPECT_EQ(door, "");
  f.TakeReplies(wire);
  EXPECT_EQ(wire, Iac(kWont, 99) + Iac(kWont, kEcho) + Iac(kDont, 99) + Iac(kDont, 24));
  EXPECT_FALSE(f.local_option(kEcho));
  wire.clear();
  f.TakeReplies(wire);
  EXPECT_EQ(wire, "") << "taken once";

  // Past the bound the oldest go: requests for options 100.. leave the last 64.
  std::string many;
  for (int option = 100; option < 100 + static_cast<int>(kMaxHeldReplies) + 10; ++option)
    many += Iac(kDo, static_cast<std::uint8_t>(option));
  f.FromWire(many, door, wire);
  f.TakeReplies(wire);
  ASSERT_EQ(wire.size(), 3 * kMaxHeldReplies);
  EXPECT_EQ(wire.substr(0, 3), Iac(kWont, 110));
  EXPECT_EQ(wire.substr(wire.size() - 3), Iac(kWont, 100 + kMaxHeldReplies + 9));

  // Not held: every answer goes out as it comes, as before.
  f.HoldReplies(false);
  wire.clear();
  f.FromWire(Iac(kDo, 99) + Iac(kDo, 99), door, wire);
  EXPECT_EQ(wire, Iac(kWont, 99) + Iac(kWont, 99));
}

}  // namespace
}  // namespace host
