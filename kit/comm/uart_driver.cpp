/*
 * This code programs the UART and the interrupt controller directly through port reads and writes.
 * UartOpen saves what it finds, installs the receive interrupt and sets the line; UartClose puts
 * the saved values back. Received bytes enter the ring at head in the interrupt handler and leave
 * at tail in UartReadChar, with count telling a full ring from an empty one. Sending polls the
 * status registers and also obeys the XOFF flag that the handler sets, so the two directions meet
 * in the shared driver state.
 */
#include "kit/comm/uart_driver.h"

#include <cmath>

#include "kit/comm/send_hold.h"

namespace kit {
namespace {

// Line-control bits the driver builds.
constexpr std::uint8_t kLcrEvenParity = 0x18;  // parity on, even
constexpr std::uint8_t kLcrOddParity = 0x08;   // parity on, odd
constexpr std::uint8_t kLcrTwoStopBits = 0x04;
constexpr std::uint8_t kLcrSevenBits = 0x02;
constexpr std::uint8_t kLcrEightBits = 0x03;
constexpr std::uint8_t kLcrDlab = 0x80;
constexpr std::uint8_t kIerReceivedData = 0x01;
constexpr std::uint8_t kMcrOut2 = 0x08;
// DTR 01h, RTS 02h and OUT2 08h together. On a PC, OUT2 gates the UART's interrupt line, so
// received bytes raise no interrupt while it is low.
constexpr std::uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr std::uint8_t kMcrDtrRts = 0x03;
constexpr std::uint8_t kLsrTransmitterEmpty = 0x20;
constexpr std::uint8_t kMsrCts = 0x10;
constexpr std::uint8_t kMsrRing = 0x40;
constexpr std::uint8_t kMsrCarrier = 0x80;
constexpr std::uint32_t kHangUpDropMs = 1000;
constexpr double kUartClockBps = 115200.0;

pc::PortSpace& Ports(DoorRun& run) {
  return run.machine.serial.ports();
}
pc::Cpu& Cpu(DoorRun& run) {
  return run.machine.serial.cpu();
}

std::uint8_t In(DoorRun& run, std::uint16_t reg) {
  return Ports(run).In(static_cast<std::uint16_t>(run.uart.base + reg));
}
void Out(DoorRun& run, std::uint16_t reg, std::uint8_t value) {
  Ports(run).Out(static_cast<std::uint16_t>(run.uart.base + reg), value);
}

// CTS (modem status), the transmitter empty (line status), and no XOFF held.
bool ReadyToSend(DoorRun& run) {
  return (In(run, kUartModemStatus) & kMsrCts) &&
         (In(run, kUartLineStatus) & kLsrTransmitterEmpty) && !run.uart.xoffHeld;
}

// The waits for CTS, the transmitter and XON, held for as long as the caller is connected
// (send_hold.h). A lost carrier ends them: the byte then goes out and is lost with the line.
void WaitToSend(DoorRun& run) {
  if (ReadyToSend(run)) return;  // the usual case: no wait, no clock
  SendHold hold(run);
  // Readiness is tested before each pass, so a line that has cleared costs no further wait. When
  // Pass answers false the loop ends with the line still not ready.
  while (!ReadyToSend(run) && hold.Pass(UartCarrier(run))) {
  }
}

}  // namespace

std::uint8_t UartLineControl(std::uint8_t dataBits, char parity, std::uint8_t stopBits) {
  std::uint8_t lcr = 0;
  if (parity == 'E') lcr += kLcrEvenParity;
  if (parity == 'O') lcr += kLcrOddParity;
  if (stopBits == 2) lcr += kLcrTwoStopBits;
  // Any count other than 7 is set as eight bits.
  lcr += dataBits == 7 ? kLcrSevenBits : kLcrEightBits;
  return lcr;
}

std::uint16_t UartDivisor(std::int32_t speed) {
  if (speed <= 0) return 0;
  // 38400 gives 3 and 115200 gives 1. A faster rate truncates to 0, and a rate of 1 gives 115200,
  // too large for the 16-bit divisor; both return 0.
  double divisor = std::trunc(kUartClockBps / speed);
  if (divisor < 1 || divisor > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(divisor);
}

bool UartOpen(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint16_t baseOverride,
              std::uint16_t irqOverride, std::uint16_t vectorOverride, std::uint8_t dataBits,
              char parity, std::uint8_t stopBits) {
  UartDriverState& u = run.uart;
  // Closing first puts the original vector and registers back. Otherwise the saves below would
  // record the door's own handler and settings as the ones to restore.
  if (u.open) UartClose(run);
  bool standard = port >= 1 && port <= 8;
  // The state stays not open in this case, so a later UartClose does nothing.
  if (irqOverride == 0 && !standard) return true;  // no such port: nothing to program
  u.port = port;
  // A nonzero IRQ override selects all three overrides together; base and vector are then not
  // taken from the table.
  if (irqOverride != 0) {
    u.irq = irqOverride;
    u.base = baseOverride;
    u.vector = static_cast<std::uint8_t>(vectorOverride);
  } else {
    u.base = kUartPorts[port - 1].base;
    u.irq = kUartPorts[port - 1].irq;
    // IRQ 0 to 7 arrive at vectors 8 to 15 on a PC, so IRQ 4 uses vector 12.
    u.vector = static_cast<std::uint8_t>(u.irq + 8);
  }
  if (standard) run.machine.serial.PlaceUart(port, u.base, u.irq);

  u.savedLcr = In(run, kUartLineControl);
  Out(run, kUartLineControl, UartLineControl(dataBits, parity, stopBits));

  pc::InterruptVectors& vectors = run.machine.serial.vectors();
  u.savedVector = vectors.Get(u.vector);
  // The handler goes in before the interrupt is unmasked, so the first one finds it. It keeps a
  // pointer to run, which must stay valid until UartClose.
  vectors.Set(u.vector, pc::InterruptHandler{&UartReceiveInterrupt, &run});

  Cpu(run).DisableInterrupts();
  // With DLAB set, offsets 0 and 1 reach the divisor. It must be clear before the data and
  // interrupt-enable registers are used below.
  Out(run, kUartLineControl, In(run, kUartLineControl) & 0x7F);
  // Reading the line status and the data register clears an old error or byte, which could
  // otherwise raise an interrupt at once.
  In(run, kUartLineStatus);
  In(run, kUartData);
  u.savedPicMask = Ports(run).In(kPicMaskPort);
  std::uint8_t irq_bit = u.irq < 8 ? static_cast<std::uint8_t>(1u << u.irq) : 0;
  // A clear bit in the mask lets the IRQ through: IRQ 4 is bit 10h, so the mask is ANDed with EFh.
  // For an IRQ of 8 or more this mask is written back unchanged.
  Ports(run).Out(kPicMaskPort, u.savedPicMask & (0xFF ^ irq_bit));
  u.savedIer = In(run, kUartInterruptEnable);
  Out(run, kUartInterruptEnable, kIerReceivedData);
  Out(run, kUartModemControl, In(run, kUartModemControl) | kMcrOut2);
  Cpu(run).EnableInterrupts();

  if (std::uint16_t divisor = UartDivisor(speed)) {
    std::uint8_t lcr = In(run, kUartLineControl);
    Out(run, kUartLineControl, lcr | kLcrDlab);
    // For 300 the divisor is 384, or 0180h: 80h goes to the low register and 01h to the high one.
    // Clearing DLAB afterwards makes both offsets data and interrupt enable again.
    Out(run, kUartData, static_cast<std::uint8_t>(divisor & 0xFF));
    Out(run, kUartInterruptEnable, static_cast<std::uint8_t>(divisor >> 8));
    Out(run, kUartLineControl, lcr & 0x7F);
  }
  u.open = true;
  return true;
}

void UartClose(DoorRun& run) {
  UartDriverState& u = run.uart;
  if (!u.open) return;
  Cpu(run).DisableInterrupts();
  // The UART's interrupt setting and the controller mask are restored before the vector, so the
  // door's handler stays in place until its interrupt source is back as found.
  Out(run, kUartInterruptEnable, u.savedIer);
  Out(run, kUartLineControl, u.savedLcr);
  Ports(run).Out(kPicMaskPort, u.savedPicMask);
  Cpu(run).EnableInterrupts();
  run.machine.serial.vectors().Set(u.vector, u.savedVector);
  u.open = false;
}

// Interrupts come between instructions on the PC; here they come at platform entries,
// so the test for a byte lets them in first.
bool UartCharReady(DoorRun& run) {
  run.machine.Service();
  return run.uart.count != 0;
}

// The caller must know that count is not zero, as there is no check here: on an empty ring this
// would return an old byte and take count below zero.
std::uint8_t UartReadChar(DoorRun& run) {
  UartDriverState& u = run.uart;
  std::uint8_t b = u.ring[u.tail];
  u.tail = u.tail + 1 > UartDriverState::kRingLast ? 0 : static_cast<std::uint16_t>(u.tail + 1);
  --u.count;
  return b;
}

// Going through UartReadChar keeps tail and count in step. An XOFF already in force stays in
// force.
void UartFlushInput(DoorRun& run) {
  while (run.uart.count != 0) UartReadChar(run);
}

void UartSendChar(DoorRun& run, std::uint8_t c) {
  // Written for each byte, this raises DTR and RTS before the wait and brings OUT2 back after
  // UartHangUp has left it low.
  Out(run, kUartModemControl, kMcrDtrRtsOut2);
  WaitToSend(run);
  Cpu(run).DisableInterrupts();
  Out(run, kUartData, c);
  Cpu(run).EnableInterrupts();
}

// A short drop of carrier detect does not count: one read of 1000 must show it.
bool UartCarrier(DoorRun& run) {
  for (int i = 0; i < kUartCarrierReads; ++i) {
    if (In(run, kUartModemStatus) & kMsrCarrier) return true;
  }
  return false;
}

bool UartRinging(DoorRun& run) {
  return (In(run, kUartModemStatus) & kMsrRing) != 0;
}

void UartHangUp(DoorRun& run) {
  Out(run, kUartModemControl, 0x00);
  run.machine.DelayMs(kHangUpDropMs);
  Out(run, kUartModemControl, kMcrDtrRts);
}

void UartReceiveInterrupt(void* context, pc::Registers&) {
  DoorRun& run = *static_cast<DoorRun*>(context);
  UartDriverState& u = run.uart;
  // Other interrupts may come in while this one is handled. The end-of-interrupt below is sent
  // with them disabled again.
  Cpu(run).EnableInterrupts();
  if (u.count < UartDriverState::kRingCapacity) {
    std::uint8_t b = In(run, kUartData);
    if (b == kXoff) {
      u.xoffHeld = true;
    } else if (b == kXon) {
      u.xoffHeld = false;
    } else {
      // XON and XOFF are never stored in the ring. Any other byte is stored and also lifts a hold,
      // so a caller who types after XOFF gets output again.
      u.xoffHeld = false;
      u.ring[u.head] = b;
      u.head = u.head >= UartDriverState::kRingLast ? 0 : static_cast<std::uint16_t>(u.head + 1);
      ++u.count;
    }
  }
  Cpu(run).DisableInterrupts();
  // The controller holds back further interrupts of this level and lower ones until it gets this
  // command.
  Ports(run).Out(kPicCommandPort, kPicEndOfInterrupt);
}

}  // namespace kit
