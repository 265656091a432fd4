// An 8250 UART: the receive buffer and transmit holding register, interrupt enable and
// identification, line control with the divisor latch, modem control and the line and
// modem status, in front of a host line. Its interrupt output is a callback the owner
// wires to the interrupt controller; OUT2 gates it, as on the PC's serial card.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/pc/host_line.h"
#include "platform/pc/port_space.h"

namespace pc {

enum class UartRegister : std::uint16_t {
  kData = 0,             // receive buffer / transmit holding; divisor low while DLAB
  kInterruptEnable = 1,  // divisor high while DLAB
  kInterruptId = 2,
  kLineControl = 3,
  kModemControl = 4,
  kLineStatus = 5,
  kModemStatus = 6,
  kScratch = 7,
};

namespace uart {
// Interrupt enable.
constexpr std::uint8_t kIerReceivedData = 0x01;
constexpr std::uint8_t kIerTransmitterEmpty = 0x02;
constexpr std::uint8_t kIerWritable = 0x0F;  // bits 4..7 always read 0
// Interrupt identification: bit 0 set = nothing pending.
constexpr std::uint8_t kIirNonePending = 0x01;
constexpr std::uint8_t kIirTransmitterEmpty = 0x02;
constexpr std::uint8_t kIirReceivedData = 0x04;
// Line control.
constexpr std::uint8_t kLcrWordLengthMask = 0x03;  // 00 = 5 bits .. 11 = 8 bits
constexpr std::uint8_t kLcrSevenBits = 0x02;
constexpr std::uint8_t kLcrEightBits = 0x03;
constexpr std::uint8_t kLcrTwoStopBits = 0x04;
constexpr std::uint8_t kLcrParityOn = 0x08;
constexpr std::uint8_t kLcrEvenParity = 0x10;
constexpr std::uint8_t kLcrStickParity = 0x20;
constexpr std::uint8_t kLcrDlab = 0x80;
// Modem control.
constexpr std::uint8_t kMcrDtr = 0x01;
constexpr std::uint8_t kMcrRts = 0x02;
constexpr std::uint8_t kMcrOut1 = 0x04;
constexpr std::uint8_t kMcrOut2 = 0x08;  // gates the interrupt line on the PC card
constexpr std::uint8_t kMcrLoop = 0x10;
constexpr std::uint8_t kMcrWritable = kMcrDtr | kMcrRts | kMcrOut1 | kMcrOut2 | kMcrLoop;
// Line status.
constexpr std::uint8_t kLsrDataReady = 0x01;
constexpr std::uint8_t kLsrTransmitterEmpty = 0x20;  // transmitter holding register empty
constexpr std::uint8_t kLsrTransmitterIdle = 0x40;
// Modem status.
constexpr std::uint8_t kMsrDeltaCts = 0x01;
constexpr std::uint8_t kMsrDeltaDsr = 0x02;
constexpr std::uint8_t kMsrTrailingRi = 0x04;
constexpr std::uint8_t kMsrDeltaDcd = 0x08;
constexpr std::uint8_t kMsrCts = 0x10;
constexpr std::uint8_t kMsrDsr = 0x20;
constexpr std::uint8_t kMsrRi = 0x40;
constexpr std::uint8_t kMsrDcd = 0x80;
// The divisor latch divides this clock: divisor 1 runs the line at 115200 bit/s.
constexpr std::uint32_t kBaseClockBps = 115200;
}  // namespace uart

class Uart8250 final : public PortDevice {
 public:
  static constexpr std::uint16_t kPortCount = 8;

  Uart8250();
  // Power-on values: every register 0, the receive buffer empty.
  void Reset();

  void AttachLine(HostLine* line);
  HostLine& line() { return *line_; }
  void SetInterruptOutput(std::function<void(bool)> out) { interrupt_out_ = std::move(out); }
  bool interrupt_output() const { return irq_level_; }

  // Takes the next byte from the line into the receive buffer when that is empty and
  // the receive interrupt is enabled. Only then: a line served through the FOSSIL driver
  // never loses a byte into an idle UART, and the reads that clear the UART at the
  // driver's open discard nothing the caller typed ahead. Runs at every platform entry its line
  // does not rest through.
  void Pump() {
    if ((ier_ & uart::kIerReceivedData) && !rbr_full_ && line_->ByteWaiting()) Receive();
  }
  // Number of receive-buffer reads so far (the interrupt loop's measure of progress).
  std::uint64_t receive_reads() const { return receive_reads_; }

  // A polled sender's bytes in one step: for each, modem control written with `mcr`,
  // modem and line status read (CTS and the holding register empty), the byte written to
  // the holding register. Taken only where those accesses change nothing but the status
  // latch and the line's send buffer: `mcr` already set, CTS latched on, no transmitter
  // interrupt to raise and room for every byte. False: nothing was done.
  bool TransmitRun(std::uint8_t mcr, std::string_view bytes);

  // The line settings the registers program now.
  LineFraming Framing() const;

  std::uint8_t Read(std::uint16_t offset) override;
  // Read(kModemStatus): the status lines and the changes since the last such read.
  std::uint8_t ReadModemStatus() {
    std::uint8_t lines = ModemStatusLines();
    std::uint8_t changed = lines ^ msr_last_;
    std::uint8_t deltas = 0;
    if (changed & uart::kMsrCts) deltas |= uart::kMsrDeltaCts;
    if (changed & uart::kMsrDsr) deltas |= uart::kMsrDeltaDsr;
    if ((msr_last_ & uart::kMsrRi) && !(lines & uart::kMsrRi)) deltas |= uart::kMsrTrailingRi;
    if (changed & uart::kMsrDcd) deltas |= uart::kMsrDeltaDcd;
    msr_last_ = lines;
    return lines | deltas;
  }
  void Write(std::uint16_t offset, std::uint8_t value) override;
  std::uint8_t Peek(std::uint16_t offset) const override;
  std::uint8_t Peek(UartRegister r) const { return Peek(static_cast<std::uint16_t>(r)); }
  std::uint16_t divisor() const { return static_cast<std::uint16_t>(dll_ | (dlm_ << 8)); }

 private:
  void Receive();
  bool Dlab() const { return (lcr_ & uart::kLcrDlab) != 0; }
  std::uint8_t LineStatus() const;
  std::uint8_t ModemStatusLines() const;
  std::uint8_t InterruptId() const;
  void WriteModemControl(std::uint8_t value);
  void ApplyFraming();
  void UpdateInterrupt();

  HostLine* line_;
  std::function<void(bool)> interrupt_out_;
  bool irq_level_ = false;
  std::uint8_t rbr_ = 0;
  bool rbr_full_ = false;
  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0;
  std::uint8_t mcr_ = 0;
  std::uint8_t dll_ = 0;
  std::uint8_t dlm_ = 0;
  std::uint8_t scratch_ = 0;
  std::uint8_t msr_last_ = 0;  // status lines at the last modem-status read, for the deltas
  bool thre_pending_ = false;  // transmitter-empty interrupt not yet acknowledged
  std::uint64_t receive_reads_ = 0;
  LineFraming applied_{};
};

}  // namespace pc
