/*
 * Runs the serial facade against a simulated machine and line, and checks which driver an open
 * picks and what then reaches the wire. A door is normally opened as it is built; cases that must
 * alter the configuration or the machine first build it with open set to false and call OpenComm
 * themselves. Bytes fed to the line come back through ComCharReady and ComReadChar, and sent bytes
 * are read back from the wire. Cases common to both drivers loop over the two kinds and differ
 * only in the expected line end.
 */
#include "kit/comm/comm.h"

#include <gtest/gtest.h>

#include "kit/testing/serial_door.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

using testing::kFossilDriver;
using testing::kUartDriver;
using testing::SerialDoor;
using testing::SerialDoorOptions;

// A line with no driver behind it: speed 0, or a kind that is neither FOSSIL nor UART.
class NoDriver : public ::testing::TestWithParam<std::pair<std::uint8_t, std::int32_t>> {};

TEST_P(NoDriver, EveryQueryAnswersFalseAndNothingReachesTheLine) {
  auto [kind, speed] = GetParam();
  SerialDoor door(SerialDoorOptions{.driver_kind = kind, .speed = speed});
  // A waiting CR is what FossilRinging takes for a ring, so a FOSSIL driver picked by mistake
  // would answer true below.
  door.line.Feed("\r");
  door.line.SetRing(true);
  EXPECT_FALSE(ComCharReady(door.run));
  EXPECT_EQ(ComReadChar(door.run), 0);
  EXPECT_FALSE(ComCarrier(door.run));
  EXPECT_FALSE(ComRinging(door.run));
  ComSendText(door.run, "hello");
  ComSendLine(door.run, "there");
  ComFlushInput(door.run);
  ComHangUp(door.run);
  ComClose(door.run);
  EXPECT_EQ(door.Wire(), "");
  // The one byte fed is still waiting, so neither the read nor the flush reached the line.
  EXPECT_EQ(door.line.waiting(), 1u);
  EXPECT_EQ(door.line.dtr_drops(), 0);
  EXPECT_TRUE(door.line.framings().empty());
  EXPECT_FALSE(door.run.uart.open);
  // FossilHangUp waits 600 ms with DTR down, so a clock still at zero shows that the hang-up ran
  // no such pulse.
  EXPECT_EQ(door.clock.elapsed_ms(), 0u);
}

// Speed 0 is tested before the kind, so it wins even over a valid driver; the other three have a
// speed but fall to the default of the switch in DriverFor.
INSTANTIATE_TEST_SUITE_P(LocalOrUnknown, NoDriver,
                         ::testing::Values(std::pair<std::uint8_t, std::int32_t>{kUartDriver, 0},
                                           std::pair<std::uint8_t, std::int32_t>{kFossilDriver, 0},
                                           std::pair<std::uint8_t, std::int32_t>{0, 2400},
                                           std::pair<std::uint8_t, std::int32_t>{3, 2400},
                                           std::pair<std::uint8_t, std::int32_t>{255, 38400}));

TEST(ComOpen, UartPortOutsideTheTableWithoutOverridesHasNoLine) {
  // The table holds COM1 to COM8, so 0 and 9 lie just past its two ends.
  for (std::uint8_t port : {0, 9, 200}) {
    SerialDoor door(SerialDoorOptions{.driver_kind = kUartDriver, .port = port});
    EXPECT_FALSE(door.run.uart.open) << int(port);
    EXPECT_FALSE(ComCarrier(door.run)) << int(port);
    ComSendText(door.run, "x");
    // An unchanged interrupt mask shows that no IRQ was enabled for the port.
    EXPECT_EQ(door.machine.serial.pic().mask(), pc::pic::kBiosMask);
  }
}

TEST(ComOpen, UartPortOutsideTheTableWithOverridesHasNoLine) {
  for (std::uint8_t port : {0, 9, 200}) {
    // The door stays closed here because the overrides are read only while the port is opened.
    SerialDoor door(SerialDoorOptions{.driver_kind = kUartDriver, .port = port, .open = false});
    door.run.config.SetU8(BoardConfig::kUartIrq, 5);
    door.run.config.SetStr(BoardConfig::kUartBase, "672");  // 2A0h: no card answers there
    // On a PC, IRQ 0 to 7 arrive at vectors 8 to 15, so IRQ 5 belongs to 8 + 5 = 13.
    door.run.config.SetStr(BoardConfig::kUartVector, "13");
    OpenComm(door.run);
    EXPECT_FALSE(door.run.uart.open) << int(port);
    EXPECT_FALSE(ComCarrier(door.run)) << int(port);
    ComSendText(door.run, "x");
    EXPECT_EQ(door.machine.serial.pic().mask(), pc::pic::kBiosMask);
    EXPECT_FALSE(door.machine.serial.vectors().Get(13)) << int(port);
  }
}

TEST(ComSendLine, EmptyTextIsLfCrOnTheUartPath) {
  SerialDoor door(kUartDriver, 38400);
  ComSendLine(door.run, "");
  EXPECT_EQ(door.Wire(), "\n\r");
}

TEST(ComSendLine, EmptyTextIsCrLfOnTheFossilPath) {
  SerialDoor door(kFossilDriver, 38400);
  ComSendLine(door.run, "");
  EXPECT_EQ(door.Wire(), "\r\n");
}

TEST(ComSendText, SendsTheTextUnchangedOnBothPaths) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    SerialDoor door(kind, 2400);
    // The length is given because the text holds a NUL, which would end a plain C string early: 7
    // bytes of escape sequence, "Hi", FFh, 00h and "!" make 12.
    ComSendText(door.run, std::string_view("\x1b[1;37mHi\xff\x00!", 12));
    ComSendLine(door.run, "ok");
    std::string want("\x1b[1;37mHi\xff\x00!ok", 14);
    want += kind == kUartDriver ? "\n\r" : "\r\n";
    EXPECT_EQ(door.Wire(), want) << int(kind);
  }
}

TEST(ComReadChar, CallerBytesArriveInOrderOnBothPaths) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    SerialDoor door(kind, 2400);
    door.Feed("ab\r");
    std::string got;
    while (ComCharReady(door.run)) got.push_back(static_cast<char>(ComReadChar(door.run)));
    EXPECT_EQ(got, "ab\r") << int(kind);
    EXPECT_TRUE(ComCarrier(door.run));
    // Carrier is asked of the driver on each call, so a drop shows at once without a new open.
    door.line.SetCarrier(false);
    EXPECT_FALSE(ComCarrier(door.run));
  }
}

TEST(ComFlushInput, DiscardsWhatWasReceivedOnBothPaths) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    SerialDoor door(kind, 2400);
    door.Feed("junk");
    ComFlushInput(door.run);
    EXPECT_FALSE(ComCharReady(door.run)) << int(kind);
    // A second byte proves that the flush empties the input but leaves reception working.
    door.Feed("k");
    ASSERT_TRUE(ComCharReady(door.run));
    EXPECT_EQ(ComReadChar(door.run), 'k');
  }
}

TEST(ComCheckDriver, MissingFossilPrintsFourLinesAndExitsWithOne) {
  SerialDoor door(SerialDoorOptions{.driver_kind = kFossilDriver, .speed = 2400, .open = false});
  // The driver has to be gone before OpenComm, whose first step checks for its signature and ends
  // the program through ProgramExit.
  door.machine.serial.SetFossilResident(false);
  try {
    OpenComm(door.run);
    FAIL() << "no exit";
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  pc::TextVideo& v = door.machine.video;
  auto row = [&](int y) {
    std::string s;
    for (int x = 1; x <= 80; ++x) s.push_back(static_cast<char>(v.Char(x, y)));
    return s;
  };
  // The title has 29 characters and the row 80, which leaves 51 blanks.
  EXPECT_EQ(row(1), std::string("Korvex BBS System Version 1.0").append(51, ' '));
  EXPECT_EQ(row(2), std::string(76, '\xC4') + "    ");
  EXPECT_EQ(row(3).substr(0, 26), "\xFE BBS closed with errors. ");
  EXPECT_EQ(row(4).substr(0, 31), "\xFE Fossil driver is not loaded. ");
  EXPECT_TRUE(door.line.framings().empty());  // no port was set up
}

TEST(ComCheckDriver, ResidentFossilLetsTheOpenGoOn) {
  SerialDoor door(kFossilDriver, 2400);
  ASSERT_EQ(door.line.framings().size(), 1u);
  // For 2400 8N1 the line byte is A0h for the speed plus 8 - 5 = 3 for the data bits, with nothing
  // added for parity or stop bit: A3h.
  EXPECT_EQ(door.line.framings()[0], (pc::LineFraming{2400, 8, 'N', 1}));
}

// The driver is the one the port was opened with: before the open there is no line, and a
// configuration changed after it reaches the driver only at the next open.
TEST(ComOpen, PicksTheDriverForTheWholeRunOfThePort) {
  for (std::uint8_t kind : {kUartDriver, kFossilDriver}) {
    SerialDoor door(SerialDoorOptions{.driver_kind = kind, .speed = 2400, .open = false});
    door.Feed("a");
    ComSendText(door.run, "early");
    EXPECT_FALSE(ComCharReady(door.run)) << int(kind);
    EXPECT_FALSE(ComCarrier(door.run));
    EXPECT_EQ(door.Wire(), "");

    OpenComm(door.run);
    // Operations go through the driver pointer stored at the open, so neither of these changes
    // redirects the next send.
    door.run.config.SetI32(BoardConfig::kPortSpeed, 0);
    door.run.config.SetU8(BoardConfig::kDriverKind, kind == kUartDriver ? kFossilDriver : 0);
    ComSendLine(door.run, "on");
    EXPECT_EQ(door.Wire(), kind == kUartDriver ? "on\n\r" : "on\r\n");
    EXPECT_TRUE(ComCarrier(door.run));

    OpenComm(door.run);
    ComSendText(door.run, "late");
    // The second open finds speed 0 and picks no driver, so the wire still holds just the earlier
    // line and "late" is dropped.
    EXPECT_EQ(door.TakeWire(), kind == kUartDriver ? "on\n\r" : "on\r\n");
    EXPECT_FALSE(ComCarrier(door.run));
  }
}

}  // namespace
}  // namespace kit
