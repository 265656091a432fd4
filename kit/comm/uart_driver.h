// The door's own driver for an 8250-family UART: received bytes go through an interrupt
// handler into an 8 KB ring; sending is polled, one byte at a time, with CTS and XON/XOFF
// flow control; carrier and ring come from the modem-status register; hang-up drops DTR.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door_run.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/serial_hardware.h"
#include "platform/pc/uart8250.h"

namespace kit {

// Standard port table, indexed by the COM port number from 1.
inline constexpr const auto& kUartPorts = pc::kStandardComPorts;

// UART registers, as offsets from the base address.
constexpr std::uint16_t UartOffset(pc::UartRegister r) {
  return static_cast<std::uint16_t>(r);
}
inline constexpr std::uint16_t kUartData = UartOffset(pc::UartRegister::kData);
inline constexpr std::uint16_t kUartInterruptEnable =
    UartOffset(pc::UartRegister::kInterruptEnable);
inline constexpr std::uint16_t kUartLineControl = UartOffset(pc::UartRegister::kLineControl);
inline constexpr std::uint16_t kUartModemControl = UartOffset(pc::UartRegister::kModemControl);
inline constexpr std::uint16_t kUartLineStatus = UartOffset(pc::UartRegister::kLineStatus);
inline constexpr std::uint16_t kUartModemStatus = UartOffset(pc::UartRegister::kModemStatus);
// The interrupt controller.
inline constexpr std::uint16_t kPicCommandPort =
    pc::pic::kBasePort + static_cast<std::uint16_t>(pc::PicRegister::kCommand);
inline constexpr std::uint16_t kPicMaskPort =
    pc::pic::kBasePort + static_cast<std::uint16_t>(pc::PicRegister::kMask);
inline constexpr std::uint8_t kPicEndOfInterrupt = pc::pic::kNonSpecificEoi;

inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;

inline constexpr int kUartCarrierReads = 1000;
// What a line sent through this driver ends with: line feed, then carriage return.
inline constexpr std::string_view kUartLineEnd = "\n\r";

// `speed` is the configured bit rate, all 32 bits of it: a rate above 65535 is not cut to
// its low 16 bits. A rate that gives no divisor of at least 1 leaves the divisor as found.
bool UartOpen(DoorRun& run, std::uint16_t port, std::int32_t speed, std::uint16_t base_override,
              std::uint16_t irq_override, std::uint16_t vector_override, std::uint8_t data_bits,
              char parity, std::uint8_t stop_bits);
void UartClose(DoorRun& run);
bool UartCharReady(DoorRun& run);
std::uint8_t UartReadChar(DoorRun& run);
void UartSendChar(DoorRun& run, std::uint8_t c);
// Each byte as UartSendChar sends it, with the same register traffic.
void UartSendText(DoorRun& run, std::string_view bytes);
void UartFlushInput(DoorRun& run);
bool UartCarrier(DoorRun& run);
bool UartRinging(DoorRun& run);
void UartHangUp(DoorRun& run);
// The interrupt handler, entered through the hardware vector; context is the DoorRun.
void UartReceiveInterrupt(void* context, pc::Registers& regs);

// The line-control byte for the framing, and the divisor for a speed (0: none).
std::uint8_t UartLineControl(std::uint8_t data_bits, char parity, std::uint8_t stop_bits);
std::uint16_t UartDivisor(std::int32_t speed);

}  // namespace kit
