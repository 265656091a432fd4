#include "kit/comm/uart_driver.h"

#include <cmath>

#include "kit/comm/send_hold.h"

namespace kit {
namespace {

using pc::uart::kIerReceivedData, pc::uart::kLcrDlab, pc::uart::kLcrEightBits,
    pc::uart::kLcrSevenBits, pc::uart::kLcrTwoStopBits, pc::uart::kLsrTransmitterEmpty,
    pc::uart::kMcrOut2, pc::uart::kMsrCts;

// Line-control and modem-control values the driver builds.
constexpr std::uint8_t kLcrEvenParity = pc::uart::kLcrParityOn | pc::uart::kLcrEvenParity;
constexpr std::uint8_t kLcrOddParity = pc::uart::kLcrParityOn;
constexpr std::uint8_t kMcrDtrRts = pc::uart::kMcrDtr | pc::uart::kMcrRts;
constexpr std::uint8_t kMcrDtrRtsOut2 = kMcrDtrRts | kMcrOut2;
constexpr std::uint8_t kMsrRing = pc::uart::kMsrRi;
constexpr std::uint8_t kMsrCarrier = pc::uart::kMsrDcd;
constexpr std::uint8_t kWithoutDlab = static_cast<std::uint8_t>(~kLcrDlab);
constexpr std::uint32_t kHangUpDropMs = 1000;
constexpr double kUartClockBps = pc::uart::kBaseClockBps;

pc::PortSpace& Ports(DoorRun& run) {
  return run.machine.ports;
}
pc::Cpu& Cpu(DoorRun& run) {
  return run.machine.cpu;
}

std::uint8_t In(DoorRun& run, std::uint16_t reg) {
  return Ports(run).In(static_cast<std::uint16_t>(run.uart.base + reg));
}
void Out(DoorRun& run, std::uint16_t reg, std::uint8_t value) {
  Ports(run).Out(static_cast<std::uint16_t>(run.uart.base + reg), value);
}

// The card's registers through the port space, as every IN and OUT reaches them.
struct PortRegisters {
  DoorRun& run;
  std::uint8_t In(std::uint16_t reg) const { return kit::In(run, reg); }
  void Out(std::uint16_t reg, std::uint8_t value) const { kit::Out(run, reg, value); }
};

// The same accesses straight to the card while a text is sent and nobody watches the
// ports: the same entries and register effects, without the address lookup and the calls
// through the device interface.
struct CardRegisters {
  pc::SerialHardware& hardware;
  int card;
  std::uint8_t In(std::uint16_t reg) const {
    return hardware.CardIn(card, static_cast<pc::UartRegister>(reg));
  }
  void Out(std::uint16_t reg, std::uint8_t value) const {
    hardware.CardOut(card, static_cast<pc::UartRegister>(reg), value);
  }
};

// CTS (modem status), the transmitter empty (line status), and no XOFF held.
template <class Registers>
bool ReadyToSend(DoorRun& run, const Registers& regs) {
  return (regs.In(kUartModemStatus) & kMsrCts) &&
         (regs.In(kUartLineStatus) & kLsrTransmitterEmpty) && !run.uart.xoff_held;
}

// The waits for CTS, the transmitter and XON, held for as long as the caller is connected
// (send_hold.h). A lost carrier ends them: the byte then goes out and is lost with the line.
void HoldUntilReady(DoorRun& run) {
  SendHold hold(run);
  while (!ReadyToSend(run, PortRegisters{run}) && hold.Pass(UartCarrier(run))) {
  }
}

// Returns whether the byte had to wait (a hold runs the watch, which may do anything).
template <class Registers>
bool SendByte(DoorRun& run, const Registers& regs, std::uint8_t c) {
  regs.Out(kUartModemControl, kMcrDtrRtsOut2);
  bool held = !ReadyToSend(run, regs);  // the usual case: no wait, no clock
  if (held) HoldUntilReady(run);
  Cpu(run).DisableInterrupts();
  regs.Out(kUartData, c);
  Cpu(run).EnableInterrupts();
  return held;
}

}  // namespace

std::uint8_t UartLineControl(std::uint8_t data_bits, char parity, std::uint8_t stop_bits) {
  std::uint8_t lcr = 0;
  if (parity == 'E') lcr += kLcrEvenParity;
  if (parity == 'O') lcr += kLcrOddParity;
  if (stop_bits == 2) lcr += kLcrTwoStopBits;
  lcr += data_bits == 7 ? kLcrSevenBits : kLcrEightBits;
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

bool UartOpen(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint16_t base_override,
              std::uint16_t irq_override, std::uint16_t vector_override, std::uint8_t data_bits,
              char parity, std::uint8_t stop_bits) {
  UartDriverState& u = run.uart;
  if (u.open) UartClose(run);
  bool standard = port >= 1 && port <= 8;
  if (irq_override == 0 && !standard) return true;  // no such port: nothing to program
  u.port = port;
  if (irq_override != 0) {
    u.irq = irq_override;
    u.base = base_override;
    u.vector = static_cast<std::uint8_t>(vector_override);
  } else {
    u.base = kUartPorts[port - 1].base;
    u.irq = kUartPorts[port - 1].irq;
    u.vector = static_cast<std::uint8_t>(u.irq + pc::kIrqVectorBase);
  }
  if (standard) run.machine.serial.PlaceUart(port, u.base, u.irq);

  u.saved_lcr = In(run, kUartLineControl);
  Out(run, kUartLineControl, UartLineControl(data_bits, parity, stop_bits));

  pc::InterruptVectors& vectors = run.machine.vectors;
  u.saved_vector = vectors.Get(u.vector);
  vectors.Set(u.vector, pc::InterruptHandler{&UartReceiveInterrupt, &run});

  Cpu(run).DisableInterrupts();
  Out(run, kUartLineControl, In(run, kUartLineControl) & kWithoutDlab);
  In(run, kUartLineStatus);
  In(run, kUartData);
  u.saved_pic_mask = Ports(run).In(kPicMaskPort);
  std::uint8_t irq_bit = u.irq < 8 ? static_cast<std::uint8_t>(1u << u.irq) : 0;
  Ports(run).Out(kPicMaskPort, u.saved_pic_mask & static_cast<std::uint8_t>(~irq_bit));
  u.saved_ier = In(run, kUartInterruptEnable);
  Out(run, kUartInterruptEnable, kIerReceivedData);
  Out(run, kUartModemControl, In(run, kUartModemControl) | kMcrOut2);
  Cpu(run).EnableInterrupts();

  if (std::uint16_t divisor = UartDivisor(speed)) {
    std::uint8_t lcr = In(run, kUartLineControl);
    Out(run, kUartLineControl, lcr | kLcrDlab);
    Out(run, kUartData, static_cast<std::uint8_t>(divisor & 0xFF));
    Out(run, kUartInterruptEnable, static_cast<std::uint8_t>(divisor >> 8));
    Out(run, kUartLineControl, lcr & kWithoutDlab);
  }
  u.open = true;
  return true;
}

void UartClose(DoorRun& run) {
  UartDriverState& u = run.uart;
  if (!u.open) return;
  Cpu(run).DisableInterrupts();
  Out(run, kUartInterruptEnable, u.saved_ier);
  Out(run, kUartLineControl, u.saved_lcr);
  Ports(run).Out(kPicMaskPort, u.saved_pic_mask);
  Cpu(run).EnableInterrupts();
  run.machine.vectors.Set(u.vector, u.saved_vector);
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
  SendByte(run, PortRegisters{run}, c);
}

// SendByte's accesses to the card per byte: modem control, modem and line status, data.
constexpr int kCardAccessesPerByte = 4;

// Bytes the card takes as a run where SendByte's accesses would change nothing on the way
// (no XOFF held, the line resting, no interrupt due); the STI after each byte leaves the
// interrupts on (with nothing due, an STI while they are on does nothing).
std::size_t SendRun(DoorRun& run, pc::SerialHardware& hardware, int card, std::string_view bytes) {
  if (run.uart.xoff_held) return 0;
  std::size_t n = hardware.CardTransmitRun(card, kMcrDtrRtsOut2, bytes, kCardAccessesPerByte);
  if (n != 0 && !Cpu(run).interrupts_enabled()) Cpu(run).EnableInterrupts();
  return n;
}

void UartSendText(DoorRun& run, std::string_view bytes) {
  pc::SerialHardware& hardware = run.machine.serial;
  int card = hardware.DirectCard(run.uart.base);
  while (!bytes.empty()) {
    if (card >= 0) {
      bytes.remove_prefix(SendRun(run, hardware, card, bytes));
      if (bytes.empty()) break;
    }
    auto c = static_cast<std::uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    if (card < 0) {
      UartSendChar(run, c);
    } else if (SendByte(run, CardRegisters{hardware, card}, c)) {
      card = hardware.DirectCard(run.uart.base);
    }
  }
}

namespace {

template <class Registers>
bool CarrierSeen(const Registers& regs) {
  for (int i = 0; i < kUartCarrierReads; ++i) {
    if (regs.In(kUartModemStatus) & kMsrCarrier) return true;
  }
  return false;
}

}  // namespace

// A short drop of carrier detect does not count: one read of 1000 must show it. The reads
// go straight to the card while nobody watches the ports.
bool UartCarrier(DoorRun& run) {
  pc::SerialHardware& hardware = run.machine.serial;
  int card = hardware.DirectCard(run.uart.base);
  return card >= 0 ? CarrierSeen(CardRegisters{hardware, card}) : CarrierSeen(PortRegisters{run});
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
  Cpu(run).EnableInterrupts();
  if (u.count < UartDriverState::kRingCapacity) {
    std::uint8_t b = In(run, kUartData);
    if (b == kXoff) {
      u.xoff_held = true;
    } else if (b == kXon) {
      u.xoff_held = false;
    } else {
      u.xoff_held = false;
      u.ring[u.head] = b;
      u.head = u.head >= UartDriverState::kRingLast ? 0 : static_cast<std::uint16_t>(u.head + 1);
      ++u.count;
    }
  }
  Cpu(run).DisableInterrupts();
  Ports(run).Out(kPicCommandPort, kPicEndOfInterrupt);
}

}  // namespace kit
