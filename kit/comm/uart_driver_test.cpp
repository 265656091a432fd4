/*
 * Checks the UART driver against a simulated PC: real register values, interrupt mask, vectors,
 * clock and caller's line. A SerialDoor supplies the machine, the line and the door run; a test
 * feeds bytes or changes line signals, calls the driver directly or through the Com functions,
 * then looks at registers, ring counters, bytes on the wire and elapsed time. Where the order of
 * port accesses matters, a trace on the port space records them. Events during a blocked send come
 * from a pump hook on the line, since the sending call does not return until its wait is over.
 */
#include "kit/comm/uart_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"

namespace kit {
namespace {

using pc::UartRegister;
using testing::kUartDriver;
using testing::SerialDoor;
using testing::SerialDoorOptions;

// Leaves the port unopened, so that a test can set registers or configuration first and then watch
// OpenComm work on them.
SerialDoorOptions Closed(std::int32_t speed = 38400) {
  return SerialDoorOptions{.driver_kind = kUartDriver, .speed = speed, .open = false};
}

// Asks the UART object itself, not the port space, so looking at a register adds no line to a
// PortLog.
std::uint8_t Reg(SerialDoor& d, UartRegister r, int com = 1) {
  return d.machine.serial.uart(com).Peek(r);
}

// Every port access of the driver, one line each: "o 3FB 03", "i 3FE B0".
struct PortLog {
  // The trace callback captures this, so the log must stay where it was built and the door must
  // outlive it.
  explicit PortLog(SerialDoor& d) : door(d) {
    d.machine.serial.ports().SetTrace([this](char dir, std::uint16_t port, std::uint8_t v) {
      // The longest line, such as "o FFFF FF", takes 9 characters and the terminator, so 16 bytes
      // are enough.
      char buf[16];
      std::snprintf(buf, sizeof buf, "%c %X %02X", dir, port, v);
      lines.emplace_back(buf);
    });
  }
  // Without this the port space would keep a callback into a destroyed log.
  ~PortLog() { door.machine.serial.ports().SetTrace(nullptr); }
  // Drops the reads, so expectations fix the order and values of the writes alone.
  std::vector<std::string> Writes() const {
    std::vector<std::string> w;
    for (const auto& l : lines) {
      if (l[0] == 'o') w.push_back(l);
    }
    return w;
  }
  SerialDoor& door;
  std::vector<std::string> lines;
};

TEST(UartOpen, WritesTheRegistersInOrderAndCloseBringsTheSavedOnesBack) {
  SerialDoor door(Closed(2400));
  pc::Uart8250& uart = door.machine.serial.uart(1);
  // What the board left: 7E1 at 38400, the UART's enable register as the board had it.
  uart.Write(3, 0x1A);
  uart.Write(1, 0x00);
  // DTR and RTS without OUT2 (0x08); the open ORs that bit in, which gives the 0B expected below.
  uart.Write(4, 0x03);
  // 0xB8 has bit 4 set, so IRQ 4 starts masked; the open clears that bit only: B8 & ~10 = A8.
  door.machine.serial.pic().Write(1, 0xB8);
  // IRQ 4 enters through vector 8 + 4 = 0x0C.
  pc::InterruptHandler before = door.machine.serial.vectors().Get(0x0C);

  PortLog log(door);
  OpenComm(door.run);
  // While DLAB is set, offsets 0 and 1 are the divisor bytes, so "3F8 30" and "3F9 00" near the
  // end write 0x0030 = 48 and leave the enable register alone. It therefore still reads 01
  // afterwards.
  EXPECT_EQ(log.Writes(), (std::vector<std::string>{
                              "o 3FB 03",  // 8 data bits, no parity, 1 stop bit
                              "o 3FB 03",  // DLAB cleared
                              "o 21 A8",   // IRQ 4 unmasked
                              "o 3F9 01",  // received-data interrupt only
                              "o 3FC 0B",  // OUT2 on, DTR and RTS as found
                              "o 3FB 83",  // DLAB for the divisor
                              "o 3F8 30",  // 48: 2400 bit/s
                              "o 3F9 00",
                              "o 3FB 03",
                          }));
  EXPECT_EQ(uart.divisor(), 48);
  EXPECT_EQ(Reg(door, UartRegister::kInterruptEnable), 0x01);
  EXPECT_EQ(door.machine.serial.pic().mask(), 0xA8);
  EXPECT_NE(door.machine.serial.vectors().Get(0x0C), before);
  EXPECT_TRUE(door.run.uart.open);
  EXPECT_EQ(door.run.uart.saved_lcr, 0x1A);
  EXPECT_EQ(door.run.uart.saved_ier, 0x00);
  EXPECT_EQ(door.run.uart.saved_pic_mask, 0xB8);

  log.lines.clear();
  ComClose(door.run);
  // Close writes no modem control, which is why DTR stays up and the caller is not cut off.
  EXPECT_EQ(log.Writes(), (std::vector<std::string>{"o 3F9 00", "o 3FB 1A", "o 21 B8"}));
  EXPECT_EQ(door.machine.serial.vectors().Get(0x0C), before);
  EXPECT_EQ(Reg(door, UartRegister::kModemControl), 0x0B);  // DTR stays up
  EXPECT_TRUE(door.line.dtr());
  EXPECT_EQ(door.line.dtr_drops(), 0);
  EXPECT_FALSE(door.run.uart.open);
  ComClose(door.run);  // closing twice does nothing
  // Still the three writes of the first close: the second returned before touching a port.
  EXPECT_EQ(log.Writes().size(), 3u);
}

// An open on an open port runs the close first. Otherwise the second open would save the driver's
// own line control and handler as the old ones, and the final close would put those back in place
// of the board's.
TEST(UartOpen, ReopeningClosesFirstSoTheOldestSavedValuesSurvive) {
  SerialDoor door(Closed());
  door.machine.serial.uart(1).Write(3, 0x1A);
  pc::InterruptHandler before = door.machine.serial.vectors().Get(0x0C);
  std::uint8_t mask = door.machine.serial.pic().mask();
  OpenComm(door.run);
  OpenComm(door.run);
  EXPECT_EQ(door.run.uart.saved_lcr, 0x1A);
  EXPECT_EQ(door.run.uart.saved_pic_mask, mask);
  EXPECT_EQ(door.run.uart.saved_vector, before);
  ComClose(door.run);
  EXPECT_EQ(Reg(door, UartRegister::kLineControl), 0x1A);
  EXPECT_EQ(door.machine.serial.vectors().Get(0x0C), before);
}

// The divisor is 115200 / speed, truncated. For 33600 that is 3.43, cut to 3, so the line really
// runs at 38400; the framing check below therefore compares with 115200 / divisor and not with the
// configured speed.
TEST(UartDivisor, FollowsTheSpeedRoundingDown) {
  struct Case {
    std::int32_t speed;
    std::uint16_t divisor;
  } cases[] = {{2400, 48}, {9600, 12}, {19200, 6},  {38400, 3},
               {57600, 2}, {33600, 3}, {115200, 1}, {300, 384}};
  for (const Case& c : cases) {
    SerialDoor door(Closed(c.speed));
    door.machine.serial.uart(1).Write(3, 0x83);
    door.machine.serial.uart(1).Write(0, 0x99);  // something the open must replace
    door.machine.serial.uart(1).Write(3, 0x03);
    OpenComm(door.run);
    EXPECT_EQ(door.machine.serial.uart(1).divisor(), c.divisor) << c.speed;
    ASSERT_FALSE(door.line.framings().empty());
    EXPECT_EQ(door.line.framings().back().speed_bps, 115200u / c.divisor) << c.speed;
  }
}

// 230400, 460800 and 131072 give quotients below 1, speed 1 gives 115200, which does not fit 16
// bits, and a negative speed is turned away before the division. UartDivisor returns 0 for each,
// and the open skips the divisor but still succeeds.
TEST(UartDivisor, SpeedsWithoutAWholeDivisorLeaveTheDivisorAsFound) {
  for (std::int32_t speed : {230400, 460800, 1, -2400, 65536 * 2}) {
    SerialDoor door(Closed(speed));
    std::uint16_t before = door.machine.serial.uart(1).divisor();
    PortLog log(door);
    OpenComm(door.run);
    EXPECT_EQ(door.machine.serial.uart(1).divisor(), before) << speed;
    // 83 is the 8N1 value 03 with DLAB added, the first write of the divisor step; its absence
    // shows that the step was skipped.
    for (const std::string& w : log.Writes()) EXPECT_NE(w, "o 3FB 83") << speed;
    EXPECT_TRUE(door.run.uart.open);
  }
}

// The byte is a sum: 7E2 is 18 (parity on, even) + 04 (two stop bits) + 02 (seven data bits) = 1E.
// Anything unrecognised falls back: data bits other than 7 count as 8, stop bits other than 2 as
// 1, and parity letters other than E and O as none.
TEST(UartLineControl, ParityLettersInCapitalsOnly) {
  struct Case {
    std::uint8_t data;
    char parity;
    std::uint8_t stop;
    std::uint8_t lcr;
  } cases[] = {
      {8, 'N', 1, 0x03}, {8, 'E', 1, 0x1B}, {8, 'O', 1, 0x0B}, {8, 'e', 1, 0x03},
      {8, 'o', 1, 0x03}, {7, 'E', 2, 0x1E}, {7, 'N', 1, 0x02}, {5, 'N', 1, 0x03},
      {6, 'N', 1, 0x03}, {8, 'N', 2, 0x07}, {8, 'N', 0, 0x03}, {8, 'M', 1, 0x03},
  };
  for (const Case& c : cases) {
    SerialDoor door(SerialDoorOptions{
        .driver_kind = kUartDriver, .parity = c.parity, .data_bits = c.data, .stop_bits = c.stop});
    EXPECT_EQ(Reg(door, UartRegister::kLineControl), c.lcr)
        << int(c.data) << c.parity << int(c.stop);
  }
}

TEST(UartOpen, OverridesGiveBaseIrqAndVector) {
  SerialDoor door(Closed());
  // A nonzero IRQ override makes the open take base and vector from the overrides too, instead of
  // the standard port table.
  door.run.config.SetU8(BoardConfig::kUartIrq, 5);
  door.run.config.SetStr(BoardConfig::kUartVector, "13");
  door.run.config.SetStr(BoardConfig::kUartBase, "$2E8");
  OpenComm(door.run);
  EXPECT_EQ(door.run.uart.base, 0x2E8);
  EXPECT_EQ(door.run.uart.irq, 5);
  EXPECT_EQ(door.run.uart.vector, 13);
  // Bit 5 of the mask, 0x20, belongs to IRQ 5 and must be clear for its interrupts to come
  // through.
  EXPECT_EQ(door.machine.serial.pic().mask() & 0x20, 0);
  EXPECT_EQ(door.machine.serial.ports().Peek(0x2E8 + 1), 0x01);
  door.Feed("hi");
  EXPECT_EQ(door.run.uart.count, 2);
  EXPECT_EQ(UartReadChar(door.run), 'h');
  ComSendText(door.run, "ok");
  EXPECT_EQ(door.Wire(), "ok");
}

TEST(UartReceiveInterrupt, RingHoldsAtMost8192AndReceptionResumesWithNothingLost) {
  SerialDoor door;
  std::string fed;
  for (int i = 0; i < 8192 + 500; ++i) fed.push_back(static_cast<char>('a' + i % 26));
  door.Feed(fed);
  EXPECT_EQ(door.run.uart.count, 8192);
  // The handler leaves the next byte in the UART; the line holds the rest.
  EXPECT_TRUE(Reg(door, UartRegister::kLineStatus) & pc::uart::kLsrDataReady);
  // 8692 bytes fed, less 8192 in the ring and the one left in the UART, makes 499.
  EXPECT_EQ(door.line.waiting(), 499u);
  for (int i = 0; i < 1000; ++i) door.machine.Service();  // still full: nothing moves
  EXPECT_EQ(door.run.uart.count, 8192);

  std::string got;
  // UartReadChar does not check for an empty ring, so reading without a ready test is right only
  // because the count is known to be 8192. The loop after it tests each time, and that test also
  // lets the waiting bytes in.
  for (int i = 0; i < 100; ++i) got.push_back(static_cast<char>(ComReadChar(door.run)));
  while (ComCharReady(door.run)) got.push_back(static_cast<char>(ComReadChar(door.run)));
  EXPECT_EQ(got.size(), fed.size());
  EXPECT_EQ(got, fed);
  EXPECT_EQ(door.run.uart.count, 0);
}

// One slot more than the capacity, so the indices wrap after 8192, not at it. Each chunk of 3000
// fits and is drained before the next; the third one crosses the end, and 15000 bytes leave both
// indices at 15000 - 8193 = 6807.
TEST(UartReceiveInterrupt, RingIndicesRunOver8193Slots) {
  SerialDoor door;
  std::string all;
  for (int round = 0; round < 5; ++round) {
    std::string chunk(3000, static_cast<char>('A' + round));
    door.Feed(chunk);
    while (ComCharReady(door.run)) all.push_back(static_cast<char>(ComReadChar(door.run)));
  }
  EXPECT_EQ(all.size(), 15000u);
  EXPECT_EQ(door.run.uart.head, door.run.uart.tail);
  EXPECT_EQ(door.run.uart.head, 15000 % 8193);
}

TEST(UartReceiveInterrupt, XonAndXoffNeverReachInput) {
  SerialDoor door;
  door.Feed("a\x13");
  EXPECT_TRUE(door.run.uart.xoff_held);
  door.Feed("b");  // any other byte ends the hold
  EXPECT_FALSE(door.run.uart.xoff_held);
  // The literal is split because "\x11c" would be read as one longer hex escape.
  door.Feed(
      "\x13\x11"
      "c\x11");
  EXPECT_FALSE(door.run.uart.xoff_held);
  std::string got;
  while (ComCharReady(door.run)) got.push_back(static_cast<char>(ComReadChar(door.run)));
  EXPECT_EQ(got, "abc");
}

TEST(UartReceiveInterrupt, NothingArrivesWhileInterruptsAreOffOrOut2IsOff) {
  SerialDoor door;
  door.machine.serial.cpu().DisableInterrupts();
  door.Feed("x");
  EXPECT_EQ(door.run.uart.count, 0);
  // The byte held back comes in as soon as interrupts are on again, with no call to the driver.
  door.machine.serial.cpu().EnableInterrupts();
  EXPECT_EQ(door.run.uart.count, 1);
  UartFlushInput(door.run);
  UartHangUp(door.run);  // OUT2 off until the next send
  door.Feed("y");
  EXPECT_FALSE(ComCharReady(door.run));
  // Each send first writes 0B to modem control, which turns OUT2 on again and lets the waiting 'y'
  // through.
  ComSendText(door.run, "z");
  EXPECT_TRUE(ComCharReady(door.run));
  EXPECT_EQ(ComReadChar(door.run), 'y');
}

// A text sent while nobody traces the ports goes straight to the card: the caller gets
// the same bytes, the line the same platform entries and the card the same registers as
// through the port space, an XOFF in the middle of the text included.
TEST(UartSendText, StraightToTheCardIsTheSameAsThroughThePorts) {
  struct Run {
    std::string wire;
    int pumps = 0;
    std::uint64_t elapsed_ms = 0;
    std::uint8_t msr = 0, lsr = 0, mcr = 0;
    bool operator==(const Run&) const = default;
  };
  auto run = [](bool traced) {
    SerialDoor door;
    testing::GiveTime(door.run, 3600);
    int lines = 0;
    if (traced) {
      door.machine.serial.ports().SetTrace([&](char, std::uint16_t, std::uint8_t) { ++lines; });
    }
    Run r;
    // The 40th pump brings the XOFF partway through the text, and the XON follows once the held
    // send has moved the clock to 250 ms. Equal pump counts in both runs show that the shortcut
    // keeps the same timing of platform entries.
    door.line.SetPumpHook([&] {
      ++r.pumps;
      if (r.pumps == 40) door.line.Feed("\x13");
      if (door.clock.elapsed_ms() == 250) door.line.Feed("\x11");
    });
    ComSendText(door.run, "a text long enough to be held halfway");
    ComSendLine(door.run, "and a line");
    r.wire = door.Wire();
    r.elapsed_ms = door.clock.elapsed_ms();
    r.msr = Reg(door, UartRegister::kModemStatus);
    r.lsr = Reg(door, UartRegister::kLineStatus);
    r.mcr = Reg(door, UartRegister::kModemControl);
    // The callback refers to a local counter, so it is taken off before that counter goes out of
    // scope.
    door.machine.serial.ports().SetTrace(nullptr);
    // Proves that the two runs really differ: the traced one saw port traffic.
    EXPECT_EQ(lines > 0, traced);
    return r;
  };
  Run straight = run(false), ported = run(true);
  EXPECT_EQ(straight.wire, "a text long enough to be held halfwayand a line\n\r");
  EXPECT_EQ(straight.elapsed_ms, 250u);
  EXPECT_TRUE(straight == ported) << straight.pumps << " pumps against " << ported.pumps;
}

TEST(UartSendChar, XoffHoldsSendingUntilXon) {
  SerialDoor door;
  testing::GiveTime(door.run, 3600);  // the hold keeps the watch of the caller's time
  door.Feed("\x13");
  bool fed = false;
  door.line.SetPumpHook([&] {
    // The flag keeps the XON to a single one, even if the line is pumped more than once at 250 ms.
    if (door.clock.elapsed_ms() == 250 && !fed) door.line.Feed("\x11"), fed = true;
  });
  ComSendText(door.run, "x");
  EXPECT_EQ(door.Wire(), "x");
  EXPECT_EQ(door.clock.elapsed_ms(), 250u);
  EXPECT_FALSE(ComCharReady(door.run));
}

TEST(UartSendChar, XoffHoldEndsWhenCarrierGoesAndTheByteIsSent) {
  SerialDoor door;
  testing::GiveTime(door.run, 3600);  // the hold keeps the watch of the caller's time
  door.Feed("\x13");
  door.line.SetPumpHook([&] {
    if (door.clock.elapsed_ms() >= 700) door.line.SetCarrier(false);
  });
  ComSendText(door.run, "x");
  EXPECT_EQ(door.Wire(), "x");
  EXPECT_EQ(door.clock.elapsed_ms(), 700u);
  // No XON came, so the lost carrier alone ended the wait.
  EXPECT_TRUE(door.run.uart.xoff_held);
}

// An XON that never comes (a stray Ctrl-S, or an XON lost on the way) holds the door for
// the inactivity limit at most; the line then counts as lost, never as sent on.
TEST(UartSendChar, XoffWithoutXonHoldsUntilTheInactivityLimitThenTheLineIsLost) {
  SerialDoor door;
  testing::GiveTime(door.run, 3600);
  door.Feed("\x13");
  ASSERT_TRUE(door.run.uart.xoff_held);
  ComSendText(door.run, "go");
  // Two bytes are sent, yet the total stays within a single limit: once the line counts as lost,
  // the second byte does not wait out another.
  EXPECT_GE(door.clock.elapsed_ms(), 4u * 60 * 1000);
  EXPECT_LE(door.clock.elapsed_ms(), 5u * 60 * 1000);
  EXPECT_FALSE(ComCarrier(door.run));
  EXPECT_TRUE(CallerLost(door.run));
}

// The byte that fills the ring ends a hold, so a full ring never holds the door; the XON
// behind it comes in once there is room, and is not stored.
TEST(UartSendChar, FullRingNeverLeavesTheSenderHeld) {
  SerialDoor door;
  // The first 'q' already clears the XOFF. The 8192 of them fill the ring, and a full ring makes
  // the handler leave the XON unread in the UART.
  door.Feed("\x13" + std::string(8192, 'q') + "\x11");
  ASSERT_EQ(door.run.uart.count, 8192);
  EXPECT_FALSE(door.run.uart.xoff_held);
  ComSendText(door.run, "go");
  EXPECT_EQ(door.Wire(), "go");
  EXPECT_EQ(door.clock.elapsed_ms(), 0u);
  ComReadChar(door.run);
  EXPECT_TRUE(ComCharReady(door.run));
  // One read made room for one byte, but the byte that came in was the XON, which is swallowed:
  // 8192 - 1 = 8191.
  EXPECT_EQ(door.run.uart.count, 8191);
  EXPECT_EQ(door.line.waiting(), 0u);
}

// CTS down for longer than any short stall: the bytes wait, none is dropped.
TEST(UartSendChar, BlockedLineHoldsTheBytesUntilItMovesAgain) {
  SerialDoor door;
  testing::GiveTime(door.run, 3600);
  door.line.SetClearToSend(false);
  door.line.SetPumpHook([&] {
    if (door.clock.elapsed_ms() >= 4000) door.line.SetClearToSend(true);
  });
  ComSendText(door.run, "abc");
  EXPECT_EQ(door.Wire(), "abc");
  EXPECT_EQ(door.clock.elapsed_ms(), 4000u);
  EXPECT_TRUE(ComCarrier(door.run));
}

TEST(UartSendChar, CtsWaitEndsWhenCarrierGoes) {
  SerialDoor door;
  testing::GiveTime(door.run, 3600);  // the hold keeps the watch of the caller's time
  door.line.SetClearToSend(false);
  door.line.SetPumpHook([&] {
    if (door.clock.elapsed_ms() >= 300) door.line.SetCarrier(false);
  });
  ComSendText(door.run, "ab");
  // The second byte adds no time, because with the carrier gone its wait ends at once.
  EXPECT_EQ(door.clock.elapsed_ms(), 300u);
}

TEST(UartHangUp, DropsDtrForASecondThenModemControlIs03UntilTheNextSend) {
  SerialDoor door;
  UartHangUp(door.run);
  EXPECT_EQ(door.clock.elapsed_ms(), 1000u);
  // 03 is DTR and RTS without OUT2, so received bytes raise no interrupt until a send writes 0B.
  EXPECT_EQ(Reg(door, UartRegister::kModemControl), 0x03);
  EXPECT_EQ(door.line.dtr_drops(), 1);
  EXPECT_TRUE(door.line.dtr());
  EXPECT_FALSE(UartCarrier(door.run));
  ComSendText(door.run, "x");
  EXPECT_EQ(Reg(door, UartRegister::kModemControl), 0x0B);
}

TEST(UartCarrier, OneReadOf1000ShowingCarrierIsEnough) {
  SerialDoor door;
  // The drop is counted in status reads: 999 show no carrier and the last of the 1000 does. A drop
  // of 1000 uses up one whole call, so the call after it sees the carrier again.
  door.line.DropCarrierFor(999);
  EXPECT_TRUE(UartCarrier(door.run));
  door.line.DropCarrierFor(1000);
  EXPECT_FALSE(UartCarrier(door.run));
  EXPECT_TRUE(UartCarrier(door.run));
}

TEST(UartRinging, FollowsTheRingIndicator) {
  SerialDoor door;
  EXPECT_FALSE(ComRinging(door.run));
  door.line.SetRing(true);
  EXPECT_TRUE(ComRinging(door.run));
}

// Flushing takes bytes out until the count is 0 and does not reset the indices, so both stay at 3.
TEST(UartFlushInput, EmptyRingKeepsItsIndices) {
  SerialDoor door;
  door.Feed("abc");
  ComReadChar(door.run);
  ComReadChar(door.run);
  ComReadChar(door.run);
  UartFlushInput(door.run);
  EXPECT_EQ(door.run.uart.head, 3);
  EXPECT_EQ(door.run.uart.tail, 3);
  EXPECT_EQ(door.run.uart.count, 0);
}

// Cut to 16 bits, 115200 would become 49664 and give divisor 2, a line at 57600.
TEST(ComOpen, SpeedsAbove65535RunTheLineAtTheConfiguredRate) {
  SerialDoor door(SerialDoorOptions{.driver_kind = kUartDriver, .speed = 115200});
  EXPECT_EQ(door.machine.serial.uart(1).divisor(), 1);
  EXPECT_EQ(door.line.framings().back(), (pc::LineFraming{115200, 8, 'N', 1}));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST(UartOpen, BytesTypedBeforeTheOpenAreNotLost) {
  testing::SerialDoor door(testing::SerialDoorOptions{.open = false});
  // Nothing is reading yet when these arrive; all five must come out after the open, in order and
  // with the first one included.
  door.Feed("early");
  OpenComm(door.run);
  std::string got;
  while (ComCharReady(door.run)) got.push_back(static_cast<char>(ComReadChar(door.run)));
  EXPECT_EQ(got, "early");
}

}  // namespace
}  // namespace kit
