#include "platform/pc/serial_hardware.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_line.h"

namespace pc {
namespace {

constexpr std::uint16_t kCom1 = 0x3F8;
// COM1 sits on IRQ 4, and vectors start at 8: 8 + 4 = 0x0C.
constexpr std::uint8_t kCom1Vector = 0x0C;

// A minimal receive handler: takes the byte unless told the ring is full, then ends the
// interrupt. Its log shows every entry.
struct Handler {
  explicit Handler(SerialHardware* h) : hw(h) {}
  SerialHardware* hw;
  bool full = false;
  std::string got;
  int entries = 0;
  int depth = 0;
  int max_depth = 0;

  static void Entry(void* ctx, Registers&) {
    auto& h = *static_cast<Handler*>(ctx);
    ++h.entries;
    h.max_depth = std::max(h.max_depth, ++h.depth);
    // Interrupts go on inside the handler to invite nesting. The delivering flag holds both this
    // and the port read below back, so max_depth stays 1.
    h.hw->cpu().EnableInterrupts();
    if (!h.full) h.got.push_back(static_cast<char>(h.hw->ports().In(kCom1)));
    h.hw->cpu().DisableInterrupts();
    // The end-of-interrupt command; without it IRQ 4 would stay in service.
    h.hw->ports().Out(0x20, 0x20);
    --h.depth;
  }
};

struct Rig {
  Rig() {
    hw.AttachLine(1, &line);
    hw.vectors().Set(kCom1Vector, InterruptHandler{&Handler::Entry, &handler});
    hw.ports().Out(kCom1 + 1, 0x01);  // received-data interrupt
    // 0xA8 is 1010 1000: bit 4 clear lets IRQ 4 through, while IRQs 3, 5 and 7 are masked. OUT2 is
    // already on from the preset.
    hw.ports().Out(0x21, 0xA8);       // IRQ 4 open
  }
  // Members are built in this order: the machine needs the clock, and the handler needs hw.
  dos::FakeClock clock;
  Machine machine{clock};
  SerialHardware& hw = machine.serial;
  MemoryLine line;
  Handler handler{&hw};
};

TEST(SerialHardware, TheBoardLeavesCom1At38400WithDtrRtsAndOut2) {
  dos::FakeClock clock;
  Machine machine{clock};
  SerialHardware& hw = machine.serial;
  // 115200 / 3 = 38400.
  EXPECT_EQ(hw.uart(1).divisor(), 3);
  EXPECT_EQ(hw.ports().Peek(kCom1 + 3), 0x03);
  // DTR 0x01, RTS 0x02 and OUT2 0x08 make 0x0B.
  EXPECT_EQ(hw.ports().Peek(kCom1 + 4), 0x0B);
  EXPECT_EQ(hw.ports().Peek(kCom1 + 1), 0x00);
  EXPECT_EQ(hw.ports().Peek(0x2F8 + 4), 0x0B);
  EXPECT_EQ(hw.ports().Peek(0x5228 + 3), 0x03);
  EXPECT_EQ(hw.ports().Peek(0x21), pic::kBiosMask);
  EXPECT_EQ(hw.ports().Peek(0x300), PortSpace::kOpenBus);
}

TEST(SerialHardware, HandlerRunsAtTheNextPlatformEntryWhenEverythingAllowsIt) {
  Rig r;
  r.line.Feed("a");
  EXPECT_EQ(r.handler.got, "");  // nothing happens between entries
  r.hw.ports().In(0x80);         // any port access is an entry
  EXPECT_EQ(r.handler.got, "a");

  r.hw.cpu().DisableInterrupts();
  r.line.Feed("b");
  // This entry loads the byte into the UART although interrupts are off. STI does not pump, so
  // without it nothing would be pending below.
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "a");
  r.hw.cpu().EnableInterrupts();  // STI lets it in at once
  EXPECT_EQ(r.handler.got, "ab");

  r.hw.ports().Out(0x21, 0xB8);  // IRQ 4 masked
  r.line.Feed("c");
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "ab");
  r.hw.ports().Out(0x21, 0xA8);
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "abc");

  // The byte still enters the receive buffer, but the interrupt output stays low until OUT2
  // returns.
  r.hw.ports().Out(kCom1 + 4, 0x03);  // OUT2 off
  r.line.Feed("d");
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "abc");
  r.hw.ports().Out(kCom1 + 4, 0x0B);
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "abcd");
  EXPECT_EQ(r.handler.max_depth, 1);
}

TEST(SerialHardware, EveryWaitingByteIsTakenAtOneEntryWithoutNesting) {
  Rig r;
  r.line.Feed("hello, world");
  // Each handler run reads one byte and the pump then loads the next, so twelve bytes take twelve
  // runs in one entry.
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "hello, world");
  EXPECT_EQ(r.handler.max_depth, 1);
  EXPECT_EQ(r.hw.pic().in_service(), 0);
}

TEST(SerialHardware, AByteTheHandlerLeavesIsRaisedAgainAtEachEntryUntilTaken) {
  Rig r;
  r.handler.full = true;
  r.line.Feed("xy");
  r.hw.Service();
  EXPECT_EQ(r.handler.entries, 1);  // once per entry, not in a loop
  r.hw.Service();
  r.hw.Service();
  EXPECT_EQ(r.handler.entries, 3);
  r.handler.full = false;
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "xy");
  EXPECT_EQ(r.line.waiting(), 0u);
}

TEST(SerialHardware, AnIrqWithoutAHandlerIsEndedSoOthersStillCome) {
  Rig r;
  // With no handler, delivery sends the end-of-interrupt itself; the byte stays in the UART for
  // the handler set later.
  r.hw.vectors().Set(kCom1Vector, InterruptHandler{});
  r.line.Feed("z");
  r.hw.Service();
  EXPECT_EQ(r.hw.pic().in_service(), 0);
  r.hw.vectors().Set(kCom1Vector, InterruptHandler{&Handler::Entry, &r.handler});
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "z");
}

TEST(SerialHardware, PlacedCardAnswersAtItsNewAddressAndIrq) {
  Rig r;
  r.hw.PlaceUart(1, 0x2E8, 5);
  EXPECT_EQ(r.hw.ports().Peek(0x2E8 + 1), 0x01);
  EXPECT_EQ(r.hw.ports().Peek(kCom1 + 1), PortSpace::kOpenBus);
  r.line.Feed("q");
  r.hw.Service();
  EXPECT_EQ(r.handler.got, "");  // IRQ 5 is masked
  // Bit 5 shows the request on the new IRQ even though it is masked; bit 4, the old IRQ, must be
  // clear.
  EXPECT_EQ(r.hw.pic().requests() & 0x20, 0x20);
  EXPECT_EQ(r.hw.pic().requests() & 0x10, 0);
}

// An access to a card is that card's platform entry: its own line moves, the others
// wait for theirs; any other port's access moves every line.
TEST(SerialHardware, AnAccessToACardPumpsThatCardsLineAlone) {
  dos::FakeClock clock;
  Machine machine{clock};
  SerialHardware& hw = machine.serial;
  MemoryLine com1, com2;
  int pumps1 = 0, pumps2 = 0;
  com1.SetPumpHook([&] { ++pumps1; });
  com2.SetPumpHook([&] { ++pumps2; });
  hw.AttachLine(1, &com1);
  hw.AttachLine(2, &com2);
  hw.PlaceUart(2, 0x2E8, 3);  // a card moved still answers for its own line
  struct Case {
    std::uint16_t port;
    int com1, com2;
  } cases[] = {{kCom1 + 5, 1, 0}, {0x2E8 + 6, 0, 1}, {0x21, 1, 1}, {0x300, 1, 1}};
  for (const Case& c : cases) {
    pumps1 = pumps2 = 0;
    hw.ports().In(c.port);
    EXPECT_EQ(pumps1, c.com1) << std::hex << c.port;
    EXPECT_EQ(pumps2, c.com2) << std::hex << c.port;
  }
  hw.AttachLine(2, nullptr);
  hw.AttachLine(1, nullptr);
}

TEST(SerialHardware, FossilAnswersOnlyWhileResident) {
  dos::FakeClock clock;
  Machine machine{clock};
  SerialHardware& hw = machine.serial;
  Registers regs;
  regs.set_ah(0x04);
  hw.cpu().Intr(0x14, regs);
  EXPECT_EQ(regs.ax, 0x1954);
  hw.SetFossilResident(false);
  regs.Clear();
  regs.set_ah(0x04);
  hw.cpu().Intr(0x14, regs);
  // With no driver AX comes back as loaded: AH 4, AL 0.
  EXPECT_EQ(regs.ax, 0x0400);
}

}  // namespace
}  // namespace pc
