/*
 * Tests the UART alone, with a memory line as the host side and a vector that records its
 * interrupt output. Chip's Out and In go through the same Write and Read the port space would use.
 * No platform entry runs here, so a test calls Pump itself when a byte should arrive.
 */
#include "platform/pc/uart8250.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/memory_line.h"

namespace pc {
namespace {

using namespace uart;

struct Chip {
  Chip() {
    u.AttachLine(&line);
    u.SetInterruptOutput([this](bool level) { irq.push_back(level); });
  }
  void Out(UartRegister r, std::uint8_t v) { u.Write(static_cast<std::uint16_t>(r), v); }
  std::uint8_t In(UartRegister r) { return u.Read(static_cast<std::uint16_t>(r)); }
  MemoryLine line;
  Uart8250 u;
  // One element per level change, so an empty vector means the output has not moved.
  std::vector<bool> irq;
};

TEST(Uart8250, DlabSwitchesTheFirstTwoRegistersToTheDivisorLatch) {
  Chip c;
  c.Out(UartRegister::kLineControl, kLcrDlab | 0x03);
  c.Out(UartRegister::kData, 0x30);
  c.Out(UartRegister::kInterruptEnable, 0x01);
  // High byte 0x01 and low byte 0x30 form 0x0130.
  EXPECT_EQ(c.u.divisor(), 0x0130);
  EXPECT_EQ(c.In(UartRegister::kData), 0x30);
  EXPECT_EQ(c.In(UartRegister::kInterruptEnable), 0x01);
  c.Out(UartRegister::kLineControl, 0x03);
  EXPECT_EQ(c.In(UartRegister::kInterruptEnable), 0x00);  // the enable register is untouched
  EXPECT_TRUE(c.line.wire().empty());                     // divisor writes send nothing
}

TEST(Uart8250, FramingReachesTheLineWhenDlabClearsAndOnlyWhenItChanged) {
  Chip c;
  c.Out(UartRegister::kLineControl, kLcrDlab);
  // Divisor 12 is 115200 / 12 = 9600 bit/s.
  c.Out(UartRegister::kData, 12);
  c.Out(UartRegister::kInterruptEnable, 0);
  EXPECT_TRUE(c.line.framings().empty());
  c.Out(UartRegister::kLineControl, 0x1E);  // 7 bits, even parity, 2 stop bits
  // The same value again gives an equal framing, so four writes produce three entries.
  c.Out(UartRegister::kLineControl, 0x1E);
  // 0x3B is 0011 1011: word length 3, one stop bit, then the parity, even and stick bits set.
  c.Out(UartRegister::kLineControl, 0x3B);  // 8 bits, stick parity, even bit: space
  c.Out(UartRegister::kLineControl, 0x28);  // 5 bits, stick parity, odd bit: mark
  EXPECT_EQ(c.line.framings(),
            (std::vector<LineFraming>{{9600, 7, 'E', 2}, {9600, 8, 'S', 1}, {9600, 5, 'M', 1}}));
}

TEST(Uart8250, OnlyDtrChangesReachTheLine) {
  Chip c;
  c.Out(UartRegister::kModemControl, kMcrDtr | kMcrRts);
  // Only OUT2 changes here, so the line hears nothing.
  c.Out(UartRegister::kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_EQ(c.line.dtr_drops(), 0);
  c.Out(UartRegister::kModemControl, kMcrRts);
  // DTR is already off and just RTS falls, so the count stays at one drop.
  c.Out(UartRegister::kModemControl, 0);
  EXPECT_EQ(c.line.dtr_drops(), 1);
  EXPECT_FALSE(c.line.dtr());
  c.Out(UartRegister::kModemControl, kMcrDtr);
  EXPECT_TRUE(c.line.dtr());
}

TEST(Uart8250, ReceivedDataInterruptNeedsEnableOut2AndAByte) {
  Chip c;
  c.line.Feed("ab");
  c.u.Pump();
  EXPECT_FALSE(c.In(UartRegister::kLineStatus) & kLsrDataReady);  // not taken while disabled
  c.Out(UartRegister::kInterruptEnable, kIerReceivedData);
  c.u.Pump();
  EXPECT_TRUE(c.irq.empty());  // OUT2 gates the line
  // The identification register is not gated by OUT2: the cause shows here while the output is
  // still low.
  EXPECT_EQ(c.In(UartRegister::kInterruptId), kIirReceivedData);
  // Opening the gate raises the output at once, with no new byte or pump.
  c.Out(UartRegister::kModemControl, kMcrOut2);
  EXPECT_EQ(c.irq, (std::vector<bool>{true}));
  EXPECT_EQ(c.In(UartRegister::kData), 'a');
  EXPECT_EQ(c.irq, (std::vector<bool>{true, false}));
  EXPECT_EQ(c.In(UartRegister::kInterruptId), kIirNonePending);
  // Reading 'a' did not fetch 'b'; the buffer refills only when pumped.
  c.u.Pump();
  EXPECT_EQ(c.irq.back(), true);
  EXPECT_EQ(c.u.Peek(UartRegister::kData), 'b');
  EXPECT_TRUE(c.u.Peek(UartRegister::kLineStatus) & kLsrDataReady);  // Peek takes nothing
  EXPECT_EQ(c.In(UartRegister::kData), 'b');
  // The two reads count, the Peek between them does not.
  EXPECT_EQ(c.u.receive_reads(), 2u);
}

TEST(Uart8250, TransmitterEmptyInterruptIsAcknowledgedByReadingTheId) {
  Chip c;
  c.Out(UartRegister::kModemControl, kMcrOut2);
  // The holding register is empty from the start, so enabling the interrupt is enough to raise it.
  c.Out(UartRegister::kInterruptEnable, kIerTransmitterEmpty);
  EXPECT_EQ(c.irq, (std::vector<bool>{true}));
  EXPECT_EQ(c.In(UartRegister::kInterruptId), kIirTransmitterEmpty);
  EXPECT_EQ(c.irq, (std::vector<bool>{true, false}));
  // The byte goes straight to the line and the register is empty again, which raises a fresh
  // interrupt.
  c.Out(UartRegister::kData, 'x');
  EXPECT_EQ(c.irq.back(), true);
  EXPECT_EQ(c.line.wire(), "x");
}

TEST(Uart8250, StatusRegistersFollowTheLine) {
  Chip c;
  EXPECT_EQ(c.In(UartRegister::kLineStatus), kLsrTransmitterEmpty | kLsrTransmitterIdle);
  // The last seen status starts at 0, so the first read reports the signals that are on as
  // changed.
  EXPECT_EQ(c.In(UartRegister::kModemStatus),
            kMsrCts | kMsrDsr | kMsrDcd | kMsrDeltaCts | kMsrDeltaDsr | kMsrDeltaDcd);
  EXPECT_EQ(c.In(UartRegister::kModemStatus), kMsrCts | kMsrDsr | kMsrDcd);  // deltas once
  c.line.SetClearToSend(false);
  c.line.SetRing(true);
  EXPECT_EQ(c.In(UartRegister::kLineStatus), 0);
  // Peek leaves the remembered status alone, so the CTS delta is still there for the read that
  // follows.
  EXPECT_EQ(c.u.Peek(UartRegister::kModemStatus), kMsrDsr | kMsrDcd | kMsrRi);
  EXPECT_EQ(c.In(UartRegister::kModemStatus), kMsrDsr | kMsrDcd | kMsrRi | kMsrDeltaCts);
  c.line.SetRing(false);
  c.line.SetCarrier(false);
  // Ring going off sets the trailing bit, and losing carrier changes DSR and DCD together. CTS was
  // off before, so it has no delta.
  EXPECT_EQ(c.In(UartRegister::kModemStatus), kMsrTrailingRi | kMsrDeltaDsr | kMsrDeltaDcd);
}

TEST(Uart8250, ResetGivesPowerOnValues) {
  Chip c;
  // 0x9B is 0x1B with DLAB set, which sends the next data write to the divisor.
  c.Out(UartRegister::kLineControl, 0x9B);
  c.Out(UartRegister::kData, 1);
  // DLAB must clear first, or the 0x0F below would land in the divisor's high byte.
  c.Out(UartRegister::kLineControl, 0x1B);
  c.Out(UartRegister::kInterruptEnable, 0x0F);
  c.Out(UartRegister::kModemControl, 0x0B);
  c.Out(UartRegister::kScratch, 0x55);
  c.u.Reset();
  for (auto r : {UartRegister::kInterruptEnable, UartRegister::kLineControl,
                 UartRegister::kModemControl, UartRegister::kScratch}) {
    EXPECT_EQ(c.u.Peek(r), 0) << static_cast<int>(r);
  }
  EXPECT_EQ(c.u.divisor(), 0);
  // A transmitter interrupt was pending before the reset and must be gone.
  EXPECT_EQ(c.u.Peek(UartRegister::kInterruptId), kIirNonePending);
}

}  // namespace
}  // namespace pc
