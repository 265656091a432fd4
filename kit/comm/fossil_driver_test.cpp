/*
 * These tests run the FOSSIL path against a simulated driver, line and clock, so waits are checked
 * to the millisecond without real time passing. Some call the driver functions directly, and
 * others go through the Com functions to show that these reach the same port. The outcome is read
 * from the driver's line byte, the bytes on the wire, the count of DTR drops and the elapsed time.
 */
#include "kit/comm/fossil_driver.h"

#include <gtest/gtest.h>

#include "kit/comm/comm.h"
#include "kit/input/wait_testing.h"
#include "kit/testing/serial_door.h"

namespace kit {
namespace {

using testing::kFossilDriver;
using testing::SerialDoor;
using testing::SerialDoorOptions;

SerialDoorOptions Fossil(std::int32_t speed, std::uint8_t data, char parity, std::uint8_t stop) {
  // Designated initialisers must follow the order of the struct's fields, so parity comes before
  // the data bits here, unlike in the parameters.
  return SerialDoorOptions{.driver_kind = kFossilDriver,
                           .speed = speed,
                           .parity = parity,
                           .data_bits = data,
                           .stop_bits = stop};
}

TEST(FossilSetLine, LineBytesOfTheKnownSettings) {
  // The row 9600, 7, E, 2 adds up as E0h + 02h + 18h + 04h = FEh. The row 150, 9, X, 3 has a valid
  // speed only: the other three fall back to 0, which leaves 20h.
  struct Case {
    std::int32_t speed;
    std::uint8_t data;
    char parity;
    std::uint8_t stop;
    std::uint8_t byte;
  } cases[] = {
      {2400, 8, 'N', 1, 0xA3}, {9600, 7, 'E', 2, 0xFE}, {300, 5, 'n', 1, 0x40},
      {1200, 6, 'o', 1, 0x89}, {4800, 8, 'e', 1, 0xDB}, {150, 9, 'X', 3, 0x20},
      {100, 8, 'N', 1, 0x03},  {600, 7, 'O', 2, 0x6E},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FossilLineByte(c.speed, c.data, c.parity, c.stop), c.byte) << c.speed;
    SerialDoor door(Fossil(c.speed, c.data, c.parity, c.stop));
    EXPECT_EQ(door.machine.serial.fossil().line_byte(0), c.byte) << c.speed;
  }
}

TEST(FossilSetLine, EverySpeedAbove9600CodesAs00) {
  // 67936 is 65536 + 2400: cut to 16 bits it would code as 2400 and give A3h, so it proves that
  // the full speed is compared.
  for (std::int32_t speed : {14400, 19200, 38400, 57600, 65535, 115200, 67936}) {
    EXPECT_EQ(FossilLineByte(speed, 8, 'N', 1), 0x03) << speed;
    SerialDoor door(Fossil(speed, 8, 'N', 1));
    EXPECT_EQ(door.machine.serial.fossil().line_byte(0), 0x03) << speed;
    // The driver cannot say the rate: the line keeps its own, the framing is applied.
    ASSERT_EQ(door.line.framings().size(), 1u);
    EXPECT_EQ(door.line.framings()[0], (pc::LineFraming{0, 8, 'N', 1}));
  }
}

TEST(FossilSetLine, PortIsTheConfiguredOneMinusOne) {
  SerialDoor door(SerialDoorOptions{.driver_kind = kFossilDriver, .speed = 2400, .port = 3});
  // Port 3 is the driver's index 2, and A3h is 2400 with 8 data bits, no parity and 1 stop bit.
  EXPECT_EQ(door.machine.serial.fossil().line_byte(2), 0xA3);
  ComSendText(door.run, "3");
  EXPECT_EQ(door.Wire(), "3");
}

TEST(FossilRinging, AWaitingCrKeepsAnsweringTrueUntilItIsRead) {
  SerialDoor door(kFossilDriver, 2400);
  EXPECT_FALSE(ComRinging(door.run));
  door.Feed("x\r");
  EXPECT_FALSE(ComRinging(door.run));  // the next byte is not a CR
  EXPECT_EQ(ComReadChar(door.run), 'x');
  // A test that took the byte would fail on the second round, and the read below would not find
  // the CR.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ComRinging(door.run));
  EXPECT_TRUE(ComCharReady(door.run));
  EXPECT_EQ(ComReadChar(door.run), '\r');
  EXPECT_FALSE(ComRinging(door.run));
}

TEST(FossilHangUp, ModemThatNeverDropsCarrierGetsThreeTriesIn18600Ms) {
  SerialDoor door(kFossilDriver, 2400);
  door.line.SetCarrierDropsWithDtr(false);
  EXPECT_FALSE(FossilHangUp(door.run, 1));
  EXPECT_EQ(door.Wire(), "+++ATH0\r\n+++ATH0\r\n+++ATH0\r\n");
  // The pulse takes 600 ms and each try two waits of 3000 ms: 600 + 3 * 6000 = 18600.
  EXPECT_EQ(door.clock.elapsed_ms(), 18600u);
  // Only the opening pulse touches DTR; the tries send commands alone.
  EXPECT_EQ(door.line.dtr_drops(), 1);
  EXPECT_TRUE(door.line.dtr());
}

TEST(FossilHangUp, ModemThatDropsAfterTheFirstTryStops) {
  SerialDoor door(kFossilDriver, 2400);
  door.line.SetCarrierDropsWithDtr(false);
  // The carrier falls once the first hang-up command is on the wire, which is during the second
  // wait of that try.
  door.line.SetPumpHook([&] {
    if (door.line.wire().find("ATH0\r\n") != std::string::npos) door.line.SetCarrier(false);
  });
  EXPECT_TRUE(FossilHangUp(door.run, 1));
  EXPECT_EQ(door.Wire(), "+++ATH0\r\n");
  // The carrier is tested after the second wait, so the try runs its full length: 600 + 6000.
  EXPECT_EQ(door.clock.elapsed_ms(), 6600u);
}

TEST(FossilHangUp, CarrierGoneAfterTheDtrPulseSendsNothing) {
  SerialDoor door(kFossilDriver, 2400);
  ComHangUp(door.run);
  EXPECT_EQ(door.Wire(), "");
  // Here the carrier falls with DTR, so the pulse is the whole cost.
  EXPECT_EQ(door.clock.elapsed_ms(), 600u);
  EXPECT_EQ(door.line.dtr_drops(), 1);
  EXPECT_FALSE(ComCarrier(door.run));
}

// The driver's own wait runs out (the timeout bit, the byte not sent); the door tries the
// byte again until the line moves: nothing is dropped.
TEST(FossilSendChar, BlockedLineHoldsTheBytesUntilItMovesAgain) {
  SerialDoor door(kFossilDriver, 2400);
  // Plenty of time is left to the caller, so that the time check run during a hold does not end
  // the door first.
  testing::GiveTime(door.run, 3600);
  door.line.SetClearToSend(false);
  door.line.SetPumpHook([&] {
    if (door.clock.elapsed_ms() >= 4000) door.line.SetClearToSend(true);
  });
  ComSendText(door.run, "abc");
  EXPECT_EQ(door.Wire(), "abc");
  EXPECT_GE(door.clock.elapsed_ms(), 4000u);
  // The line may reopen while the driver is in its own wait, so the bound allows one such wait.
  EXPECT_LE(door.clock.elapsed_ms(), 4000u + pc::fossil::kSendWaitMs);
  ComSendLine(door.run, "d");
  EXPECT_EQ(door.Wire(), "abcd\r\n");
}

TEST(ComClose, FossilPortIsLeftAsItIs) {
  SerialDoor door(kFossilDriver, 2400);
  ComClose(door.run);
  EXPECT_TRUE(door.line.dtr());
  EXPECT_EQ(door.line.dtr_drops(), 0);
  // The one framing is from opening the port; closing adds none.
  EXPECT_EQ(door.line.framings().size(), 1u);
}

}  // namespace
}  // namespace kit
