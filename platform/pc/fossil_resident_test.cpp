/*
 * Drives the driver through its register interface against an in-memory line and a fake clock, so
 * waits take no real time and can be measured exactly.
 */
#include "platform/pc/fossil_resident.h"

#include <gtest/gtest.h>

#include "platform/dos/fake_clock.h"
#include "platform/pc/memory_line.h"

namespace pc {
namespace {

// Port 1 is the line under test and the default DX; the other seven are null lines. The driver
// keeps references to clock and lines, so both are declared before it.
struct Rig {
  dos::FakeClock clock;
  MemoryLine line;
  NullLine nothing;
  FossilResident::Lines lines{&nothing, &line,    &nothing, &nothing,
                              &nothing, &nothing, &nothing, &nothing};
  FossilResident fossil{clock, lines};
  Registers Call(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t dx = 1) {
    Registers r;
    r.set_ah(ah);
    r.set_al(al);
    r.dx = dx;
    fossil.Call(r);
    return r;
  }
};

TEST(FossilResident, InitialiseAnswersTheSignatureAndRaisesDtr) {
  Rig r;
  r.line.SetDtr(false);
  Registers regs = r.Call(0x04);
  EXPECT_EQ(regs.ax, fossil::kSignature);
  EXPECT_EQ(regs.bl(), fossil::kHighestFunction);
  EXPECT_TRUE(r.line.dtr());
}

TEST(FossilResident, PortsBeyondTheEighthAndUnknownFunctionsAreNotAnswered) {
  Rig r;
  // Unanswered calls leave AX as it went in: function 04h in AH, 0 in AL.
  EXPECT_EQ(r.Call(0x04, 0, 8).ax, 0x0400);
  EXPECT_EQ(r.Call(0x04, 0, 0xFFFF).ax, 0x0400);
  EXPECT_EQ(r.Call(0x07, 0x55).ax, 0x0755);
  EXPECT_EQ(r.Call(0x1F, 0x55).ax, 0x1F55);
}

TEST(FossilResident, StatusShowsCarrierDataAndRoom) {
  Rig r;
  // AH is 20h + 40h for room and empty, AL is 80h + 08h for carrier and the constant bit.
  EXPECT_EQ(r.Call(0x03).ax, 0x6088);
  r.line.Feed("k");
  r.line.SetClearToSend(false);
  r.line.SetCarrier(false);
  // Only data ready is left in AH, and only the constant bit in AL.
  EXPECT_EQ(r.Call(0x03).ax, 0x0108);
}

TEST(FossilResident, PeekLeavesTheByteReceiveTakesIt) {
  Rig r;
  EXPECT_EQ(r.Call(0x0C).ax, fossil::kNoByte);
  r.line.Feed("\xFFz");
  EXPECT_EQ(r.Call(0x0C).ax, 0x00FF);  // a byte FFh is not "nothing waiting"
  EXPECT_EQ(r.Call(0x0C).ax, 0x00FF);
  EXPECT_EQ(r.Call(0x02).ax, 0x00FF);
  EXPECT_EQ(r.Call(0x02).al(), 'z');
  r.line.Feed("abc");
  r.Call(0x0A);
  EXPECT_EQ(r.Call(0x0C).ax, fossil::kNoByte);
}

TEST(FossilResident, ReceiveWithWaitEndsWhenCarrierGoes) {
  Rig r;
  // Each wait advances the fake clock by 1 ms and then pumps, so the carrier drops at exactly 40
  // ms.
  r.line.SetPumpHook([&] {
    if (r.clock.elapsed_ms() >= 40) r.line.SetCarrier(false);
  });
  Registers regs = r.Call(0x02);
  EXPECT_EQ(regs.ah(), fossil::kStatusTimeout);
  EXPECT_EQ(r.clock.elapsed_ms(), 40u);
}

TEST(FossilResident, LineByteSetsTheFraming) {
  Rig r;
  r.Call(0x00, 0xA3);
  // FEh is 111 11 1 10: 9600, even, two stop bits, 5 + 2 data bits.
  r.Call(0x00, 0xFE);
  // 0Bh is 000 01 0 11: speed 0 leaves the line's own, odd, one stop bit, 8 data bits.
  r.Call(0x00, 0x0B);
  EXPECT_EQ(r.line.framings(),
            (std::vector<LineFraming>{{2400, 8, 'N', 1}, {9600, 7, 'E', 2}, {0, 8, 'O', 1}}));
  EXPECT_EQ(r.fossil.line_byte(1), 0x0B);
}

TEST(FossilResident, DtrAndSendWithoutWait) {
  Rig r;
  r.Call(0x06, 0);
  EXPECT_EQ(r.line.dtr_drops(), 1);
  r.Call(0x06, 1);
  EXPECT_TRUE(r.line.dtr());
  EXPECT_EQ(r.Call(0x0B, 'a').ax, 1);
  r.line.SetClearToSend(false);
  EXPECT_EQ(r.Call(0x0B, 'b').ax, 0);
  EXPECT_EQ(r.line.wire(), "a");
  // The refused byte was answered without any delay.
  EXPECT_EQ(r.clock.elapsed_ms(), 0u);
}

}  // namespace
}  // namespace pc
