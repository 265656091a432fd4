#include "kit/core/uart_driver_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace kit {
namespace {

void Handler(void*, pc::Registers&) {}

// Clear puts every field back as a run starts, whatever the driver left, and leaves the
// ring's bytes alone (only bytes written since are read).
TEST(UartDriverState, ClearGivesTheStartStateAndKeepsTheRingsBytes) {
  auto state = std::make_unique<UartDriverState>();
  UartDriverState& u = *state;
  u.open = true;
  u.port = 2;
  u.base = 0x2F8;
  u.irq = 3;
  u.vector = 0x0B;
  u.ring[7] = 0x41;
  u.head = 9;
  u.tail = 7;
  u.count = 2;
  u.xoff_held = true;
  u.saved_lcr = 3;
  u.saved_ier = 1;
  u.saved_pic_mask = 0xB8;
  u.saved_vector = pc::InterruptHandler{Handler, &u};
  u.Clear();
  EXPECT_FALSE(u.open);
  EXPECT_EQ(u.port, 0);
  EXPECT_EQ(u.base, 0);
  EXPECT_EQ(u.irq, 0);
  EXPECT_EQ(u.vector, 0);
  EXPECT_EQ(u.head, 0);
  EXPECT_EQ(u.tail, 0);
  EXPECT_EQ(u.count, 0);
  EXPECT_FALSE(u.xoff_held);
  EXPECT_EQ(u.saved_lcr, 0);
  EXPECT_EQ(u.saved_ier, 0);
  EXPECT_EQ(u.saved_pic_mask, 0);
  EXPECT_EQ(u.saved_vector, pc::InterruptHandler{});
  EXPECT_EQ(u.ring[7], 0x41);
}

}  // namespace
}  // namespace kit
