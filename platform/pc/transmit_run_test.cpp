// The devices' runs of bytes are taken only where every access they stand for would have
// done nothing else; anywhere else they take nothing and the sender goes byte by byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/resting_line.h"

namespace pc {
namespace {

constexpr std::uint16_t kCom1 = 0x3F8;
constexpr std::uint8_t kMcr =
    uart::kMcrDtr | uart::kMcrRts | uart::kMcrOut2;  // as the board left it
constexpr int kAccessesPerByte = 4;

struct Rig {
  explicit Rig(int rest_entries = 40, std::size_t room = 8) : line(rest_entries, room) {
    machine.serial.AttachLine(1, &line);
    machine.serial.ports().In(kCom1 + 5);  // the first access pumps: the line latches and rests
  }
  ~Rig() { machine.serial.AttachLine(1, nullptr); }
  dos::FakeClock clock;
  Machine machine{clock};
  RestingLine line;
};

TEST(CardTransmitRun, TakesWhatTheRoomAndTheRestAllow) {
  struct Case {
    int rest_entries;
    std::size_t room;
    std::size_t taken;
  } cases[] = {{40, 8, 8}, {40, 3, 3}, {9, 8, 2}, {3, 8, 0}};
  for (const Case& c : cases) {
    Rig rig(c.rest_entries, c.room);
    int pumps = rig.line.pumps();
    EXPECT_EQ(rig.machine.serial.CardTransmitRun(0, kMcr, "abcdefghij", kAccessesPerByte), c.taken)
        << c.rest_entries << " " << c.room;
    EXPECT_EQ(rig.line.sent(), std::string("abcdefghij").substr(0, c.taken));
    EXPECT_EQ(rig.line.pumps(), pumps);
    EXPECT_EQ(rig.line.RestingEntries(), c.rest_entries - int(c.taken) * kAccessesPerByte);
  }
}

TEST(CardTransmitRun, TakesNothingWhereAnAccessWouldDoMore) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> set_up;
    std::uint8_t mcr = kMcr;
  } cases[] = {
      {"modem control to change", [](Rig&) {}, uart::kMcrDtr},
      {"the divisor latch open", [](Rig& r) { r.machine.serial.uart(1).Write(3, 0x83); }},
      {"a transmitter interrupt to raise",
       [](Rig& r) {
         r.machine.serial.uart(1).Write(1, uart::kIerTransmitterEmpty);
         r.machine.serial.uart(1).Read(2);  // the one raised by the enable, acknowledged
       }},
      {"an interrupt pending",
       [](Rig& r) {
         r.machine.pic.Write(1, 0x00);
         r.machine.pic.SetInput(4, true);
       }},
      {"CTS down",
       [](Rig& r) {
         r.line.SetClearToSend(false);
         r.line.Pump();  // latched at the line's next pump
       }},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.set_up(rig);
    EXPECT_EQ(rig.machine.serial.CardTransmitRun(0, c.mcr, "abc", kAccessesPerByte), 0u) << c.what;
    EXPECT_EQ(rig.line.sent(), "") << c.what;
  }
}

TEST(CardTransmitRun, TakesNothingFromALineThatDoesNotLatchItsStatus) {
  dos::FakeClock clock;
  Machine machine{clock};
  MemoryLine line;
  machine.serial.AttachLine(1, &line);
  EXPECT_EQ(machine.serial.CardTransmitRun(0, kMcr, "abc", kAccessesPerByte), 0u);
  EXPECT_EQ(machine.serial.fossil().SendRun(0, "abc"), 0u);
  machine.serial.AttachLine(1, nullptr);
}

TEST(FossilSendRun, OneRestingEntryPerByteWithinTheRoom) {
  Rig rig(5, 8);
  int rest = rig.line.RestingEntries();
  EXPECT_EQ(rig.machine.serial.fossil().SendRun(0, "abcdefghij"), std::size_t(rest));
  EXPECT_EQ(rig.line.sent(), std::string("abcdefghij").substr(0, rest));
  EXPECT_EQ(rig.line.RestingEntries(), 0);
  EXPECT_EQ(rig.machine.serial.fossil().SendRun(0, "xyz"), 0u);  // the next call pumps
  EXPECT_EQ(rig.machine.serial.fossil().SendRun(8, "xyz"), 0u);  // no such port
}

}  // namespace
}  // namespace pc
