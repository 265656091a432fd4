// The door's own driver for an 8250-family UART: received bytes go through an interrupt
// handler into an 8 KB ring; sending is polled, one byte at a time, with CTS and XON/XOFF
// flow control; carrier and ring come from the modem-status register; hang-up drops DTR.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"

namespace kit {

// Standard port table, indexed by the COM port number from 1.
struct UartPortEntry {
  std::uint16_t base;
  std::uint16_t irq;
};
inline constexpr UartPortEntry kUartPorts[8] = {
    {0x3F8, 4},  {0x2F8, 3},  {0x3E8, 4},  {0x2E8, 3},
    {0x4220, 3}, {0x4228, 3}, {0x5220, 3}, {0x5228, 3},
};

// UART registers, as offsets from the base address.
inline constexpr std::uint16_t kUartData = 0;             // receive / transmit; divisor low
inline constexpr std::uint16_t kUartInterruptEnable = 1;  // divisor high while DLAB
inline constexpr std::uint16_t kUartLineControl = 3;
inline constexpr std::uint16_t kUartModemControl = 4;
inline constexpr std::uint16_t kUartLineStatus = 5;
inline constexpr std::uint16_t kUartModemStatus = 6;
// The interrupt controller.
inline constexpr std::uint16_t kPicCommandPort = 0x20;
inline constexpr std::uint16_t kPicMaskPort = 0x21;
inline constexpr std::uint8_t kPicEndOfInterrupt = 0x20;

inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;

inline constexpr int kUartCarrierReads = 1000;

// `speed` is the configured bit rate, all 32 bits of it: a rate above 65535 is not cut to
// its low 16 bits. A rate that gives no divisor of at least 1 leaves the divisor as found.
bool UartOpen(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint16_t baseOverride,
              std::uint16_t irqOverride, std::uint16_t vectorOverride, std::uint8_t dataBits,
              char parity, std::uint8_t stopBits);
void UartClose(DoorRun& run);
bool UartCharReady(DoorRun& run);
std::uint8_t UartReadChar(DoorRun& run);
void UartSendChar(DoorRun& run, std::uint8_t c);
void UartFlushInput(DoorRun& run);
bool UartCarrier(DoorRun& run);
bool UartRinging(DoorRun& run);
void UartHangUp(DoorRun& run);
// The interrupt handler, entered through the hardware vector; context is the DoorRun.
void UartReceiveInterrupt(void* context, pc::Registers& regs);

// The line-control byte for the framing, and the divisor for a speed (0: none).
std::uint8_t UartLineControl(std::uint8_t dataBits, char parity, std::uint8_t stopBits);
std::uint16_t UartDivisor(std::int32_t speed);

}  // namespace kit
