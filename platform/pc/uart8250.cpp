/*
 * Puts a serial chip's registers in front of a host line. A byte written goes to the line at once,
 * while a received one waits in a one-byte buffer until the data register is read. Steps that can
 * change an interrupt condition end in UpdateInterrupt, which alone calls the output callback.
 * Peek answers without side effects, and Read adds those of the data, identification and
 * modem-status registers.
 */
#include "platform/pc/uart8250.h"

#include <array>

namespace pc {
namespace {

// One shared object keeps line_ from ever being null, so no caller has to check it.
NullLine& NothingAttached() {
  static NullLine line;
  return line;
}

}  // namespace

using namespace uart;

Uart8250::Uart8250() : line_(&NothingAttached()) {}

void Uart8250::Reset() {
  rbr_ = 0;
  rbr_full_ = false;
  ier_ = lcr_ = mcr_ = dll_ = dlm_ = scratch_ = 0;
  msr_last_ = 0;
  thre_pending_ = false;
  // With the enables cleared, this lowers an output that was up; the attached line and applied_
  // stay as they were.
  UpdateInterrupt();
}

void Uart8250::AttachLine(HostLine* line) {
  line_ = line ? line : &NothingAttached();
  // The new line has not seen the door's settings yet: the next programming reaches it.
  applied_ = LineFraming{0xFFFFFFFFu, 0, '?', 0};
}

// Only while the receive buffer is empty and the line has a byte.
void Uart8250::Receive() {
  rbr_ = line_->TakeByte();
  rbr_full_ = true;
  UpdateInterrupt();
}

bool Uart8250::TransmitRun(std::uint8_t mcr, std::string_view bytes) {
  // A modem-control write of the same value returns early, and a pending transmitter interrupt is
  // not raised twice, so either leaves the output still.
  bool quiet =
      !Dlab() && mcr_ == (mcr & kMcrWritable) && (!(ier_ & kIerTransmitterEmpty) || thre_pending_);
  if (!quiet || !line_->status_latched() || !line_->StatusCts() ||
      bytes.size() > line_->send_room()) {
    return false;
  }
  msr_last_ = ModemStatusLines();  // what each modem-status read leaves behind
  line_->SendRun(bytes);
  return true;
}

LineFraming Uart8250::Framing() const {
  LineFraming f;
  // A divisor of 0 gives speed 0 instead of a division by zero; 12 gives 115200 / 12 = 9600.
  f.speed_bps = divisor() ? kBaseClockBps / divisor() : 0;
  // With lcr_ 0x1B this is 5 + 3 = 8 bits, and the tests below give parity 'E' and one stop bit.
  f.data_bits = static_cast<std::uint8_t>(5 + (lcr_ & kLcrWordLengthMask));
  if (!(lcr_ & kLcrParityOn)) {
    f.parity = 'N';
  } else if (lcr_ & kLcrStickParity) {
    f.parity = (lcr_ & kLcrEvenParity) ? 'S' : 'M';
  } else {
    f.parity = (lcr_ & kLcrEvenParity) ? 'E' : 'O';
  }
  f.stop_bits = (lcr_ & kLcrTwoStopBits) ? 2 : 1;
  return f;
}

std::uint8_t Uart8250::LineStatus() const {
  std::uint8_t lsr = 0;
  if (rbr_full_) lsr |= kLsrDataReady;
  // CTS down shows as a full transmitter, which holds back a sender that polls this register.
  if (line_->StatusCts()) lsr |= kLsrTransmitterEmpty | kLsrTransmitterIdle;
  return lsr;
}

// The modem status lines for each set of latched status bits.
constexpr std::array<std::uint8_t, 8> kLinesOfStatus = [] {
  std::array<std::uint8_t, 8> t{};
  for (std::size_t s = 0; s < t.size(); ++s) {
    if (s & HostLine::kStatusCts) t[s] |= kMsrCts;
    if (s & HostLine::kStatusCarrier) t[s] |= kMsrDcd | kMsrDsr;
    if (s & HostLine::kStatusRing) t[s] |= kMsrRi;
  }
  return t;
}();

std::uint8_t Uart8250::ModemStatusLines() const {
  if (line_->status_latched()) return kLinesOfStatus[line_->latched_status() & 7];
  std::uint8_t msr = 0;
  if (line_->StatusCts()) msr |= kMsrCts;
  if (line_->StatusCarrier()) msr |= kMsrDcd | kMsrDsr;
  if (line_->StatusRing()) msr |= kMsrRi;
  return msr;
}

// Received data comes first: a transmitter interrupt pending beside it stays pending and shows
// once the buffer is read.
std::uint8_t Uart8250::InterruptId() const {
  if ((ier_ & kIerReceivedData) && rbr_full_) return kIirReceivedData;
  if ((ier_ & kIerTransmitterEmpty) && thre_pending_) return kIirTransmitterEmpty;
  return kIirNonePending;
}

std::uint8_t Uart8250::Read(std::uint16_t offset) {
  switch (static_cast<UartRegister>(offset)) {
    case UartRegister::kData:
      if (Dlab()) return dll_;
      // Cleared before UpdateInterrupt, or the output would stay up; rbr_ keeps its value, so a
      // second read with nothing new returns the same byte.
      rbr_full_ = false;
      ++receive_reads_;
      UpdateInterrupt();
      return rbr_;
    case UartRegister::kInterruptId: {
      std::uint8_t iir = InterruptId();
      // A read acknowledges the transmitter interrupt only when it reports it; received data
      // clears by reading the buffer.
      if (iir == kIirTransmitterEmpty) {
        thre_pending_ = false;
        UpdateInterrupt();
      }
      return iir;
    }
    case UartRegister::kModemStatus:
      return ReadModemStatus();
    default:
      return Peek(offset);
  }
}

std::uint8_t Uart8250::Peek(std::uint16_t offset) const {
  switch (static_cast<UartRegister>(offset)) {
    case UartRegister::kData:
      return Dlab() ? dll_ : rbr_;
    case UartRegister::kInterruptEnable:
      return Dlab() ? dlm_ : ier_;
    case UartRegister::kInterruptId:
      return InterruptId();
    case UartRegister::kLineControl:
      return lcr_;
    case UartRegister::kModemControl:
      return mcr_;
    case UartRegister::kLineStatus:
      return LineStatus();
    case UartRegister::kModemStatus:
      return ModemStatusLines();
    case UartRegister::kScratch:
      return scratch_;
  }
  return 0xFF;
}

void Uart8250::Write(std::uint16_t offset, std::uint8_t value) {
  switch (static_cast<UartRegister>(offset)) {
    case UartRegister::kData:
      if (Dlab()) {
        dll_ = value;
        return;
      }
      line_->Send(value);
      // Sent at once: empty again. The interrupt line moves only when that is news.
      if ((ier_ & kIerTransmitterEmpty) && !thre_pending_) {
        thre_pending_ = true;
        UpdateInterrupt();
      }
      return;
    case UartRegister::kInterruptEnable:
      if (Dlab()) {
        dlm_ = value;
        return;
      }
      // Enabling the transmitter interrupt while the holding register is empty raises it.
      if ((value & kIerTransmitterEmpty) && !(ier_ & kIerTransmitterEmpty)) thre_pending_ = true;
      ier_ = value & kIerWritable;
      UpdateInterrupt();
      return;
    case UartRegister::kLineControl:
      lcr_ = value;
      // While DLAB is set the divisor may be half written, so the line hears of it at the close:
      // 0x83, two divisor bytes, then 0x03 make one ApplyFraming at most.
      if (!Dlab()) ApplyFraming();
      return;
    case UartRegister::kModemControl:
      WriteModemControl(value);
      return;
    case UartRegister::kScratch:
      scratch_ = value;
      return;
    default:
      return;  // identification and status registers are read-only
  }
}

void Uart8250::WriteModemControl(std::uint8_t value) {
  std::uint8_t old = mcr_;
  mcr_ = value & kMcrWritable;
  if (mcr_ == old) return;  // the driver writes the same value before every byte it sends
  if ((old ^ mcr_) & kMcrDtr) line_->SetDtr((mcr_ & kMcrDtr) != 0);
  UpdateInterrupt();
}

void Uart8250::ApplyFraming() {
  LineFraming f = Framing();
  if (f == applied_) return;
  applied_ = f;
  line_->ApplyFraming(f);
}

void Uart8250::UpdateInterrupt() {
  bool level = (mcr_ & kMcrOut2) && InterruptId() != kIirNonePending;
  // The callback hears edges only; repeated calls at one level are silent.
  if (level == irq_level_) return;
  irq_level_ = level;
  if (interrupt_out_) interrupt_out_(level);
}

}  // namespace pc
