/*
 * Drives the controller through its two ports and request lines, without a CPU: each test
 * acknowledges IRQs by hand. Together they check masking, nesting by priority and which register
 * the command port reads.
 */
#include "platform/pc/pic8259.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

void Out(Pic8259& p, PicRegister r, std::uint8_t v) {
  p.Write(static_cast<std::uint16_t>(r), v);
}

TEST(Pic8259, MaskHoldsBackARequest) {
  Pic8259 p;
  EXPECT_EQ(p.Read(1), pic::kBiosMask);
  p.SetInput(4, true);
  EXPECT_EQ(p.Pending(), pic::kNoIrq);
  // A8h is the BIOS mask B8h with bit 4 cleared, so the request already waiting on IRQ 4 shows at
  // once.
  Out(p, PicRegister::kMask, 0xA8);
  EXPECT_EQ(p.Pending(), 4);
  p.SetInput(4, false);
  EXPECT_EQ(p.Pending(), pic::kNoIrq);
}

TEST(Pic8259, InServiceBlocksItsOwnAndLowerPrioritiesUntilEndOfInterrupt) {
  Pic8259 p;
  Out(p, PicRegister::kMask, 0x00);
  p.SetInput(4, true);
  p.Acknowledge(p.Pending());
  EXPECT_EQ(p.in_service(), 0x10);
  p.SetInput(5, true);
  EXPECT_EQ(p.Pending(), pic::kNoIrq);  // 4 still held, 5 lower
  p.SetInput(3, true);
  EXPECT_EQ(p.Pending(), 3);  // higher priority may nest
  p.Acknowledge(3);
  Out(p, PicRegister::kCommand, pic::kNonSpecificEoi);  // ends 3, the highest
  EXPECT_EQ(p.in_service(), 0x10);
  Out(p, PicRegister::kCommand, pic::kNonSpecificEoi);
  EXPECT_EQ(p.in_service(), 0x00);
  EXPECT_EQ(p.Pending(), 3);  // levels still up: served again
  p.SetInput(3, false);
  EXPECT_EQ(p.Pending(), 4);
}

TEST(Pic8259, SpecificEoiAndRegisterReads) {
  Pic8259 p;
  Out(p, PicRegister::kMask, 0x00);
  p.SetInput(3, true);
  p.Acknowledge(3);
  // IRQ 4 goes in service without a request, so the in-service register reads 18h while the
  // request register holds only 08h.
  p.Acknowledge(4);
  Out(p, PicRegister::kCommand, pic::kOcw3 | pic::kOcw3ReadIsr);
  EXPECT_EQ(p.Read(0), 0x18);
  Out(p, PicRegister::kCommand, pic::kSpecificEoi | 4);
  EXPECT_EQ(p.Read(0), 0x08);
  Out(p, PicRegister::kCommand, pic::kOcw3 | pic::kOcw3ReadIrr);
  EXPECT_EQ(p.Read(0), 0x08);
}

}  // namespace
}  // namespace pc
