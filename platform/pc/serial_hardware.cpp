#include "platform/pc/serial_hardware.h"

#include <algorithm>

namespace pc {

void SerialHardware::ServiceEntry(void* self) {
  static_cast<SerialHardware*>(self)->Service();
}

void SerialHardware::PortEntry(void* port_entry) {
  auto* e = static_cast<PortEntryContext*>(port_entry);
  e->hardware->ServicePort(e->index);
}

// STI takes the interrupts held back while they were off. The lines were pumped at the
// last port access and are again at the next one; STI itself need not look at the host.
void SerialHardware::HeldInterruptsEntry(void* self) {
  auto* hw = static_cast<SerialHardware*>(self);
  if (!hw->delivering_ && hw->pic_.Pending() != pic::kNoIrq) hw->DeliverInterrupts();
}

SerialHardware::SerialHardware(dos::Clock& clock, PortSpace& ports, Pic8259& pic,
                               InterruptVectors& vectors, Cpu& cpu)
    : ports_(ports), pic_(pic), vectors_(vectors), cpu_(cpu), fossil_(clock, lines_) {
  lines_.fill(&nothing_);
  for (int i = 0; i < kComPorts; ++i) {
    Uart8250& u = uarts_[i];
    port_entries_[i] = {this, i};
    u.SetInterruptOutput([this, i](bool) { RouteIrq(places_[i].irq); });
    PresetAsBoardLeftIt(u);
    ports_.Map(places_[i].base, Uart8250::kPortCount, &u, PortHook(i));
  }
  ports_.SetAccessHook({&ServiceEntry, this});
  cpu_.SetEnableHook({&HeldInterruptsEntry, this});
  fossil_.SetWaitHook([this] {
    PumpLines();
    FlushLines();
  });
  SetFossilResident(true);
}

// The board hands the door a line at 38400 bit/s, 8 data bits, no parity, one stop bit,
// with DTR, RTS and OUT2 on and the UART's interrupts off.
void SerialHardware::PresetAsBoardLeftIt(Uart8250& u) {
  using enum UartRegister;
  u.Reset();
  u.Write(static_cast<std::uint16_t>(kLineControl), uart::kLcrDlab | 0x03);
  u.Write(static_cast<std::uint16_t>(kData), 3);
  u.Write(static_cast<std::uint16_t>(kInterruptEnable), 0);
  u.Write(static_cast<std::uint16_t>(kLineControl), 0x03);
  u.Write(static_cast<std::uint16_t>(kModemControl),
          uart::kMcrDtr | uart::kMcrRts | uart::kMcrOut2);
}

void SerialHardware::AttachLine(int com, HostLine* line) {
  lines_[com - 1] = line ? line : &nothing_;
  uarts_[com - 1].AttachLine(lines_[com - 1]);
  attached_count_ = 0;
  for (int i = 0; i < kComPorts; ++i) {
    if (lines_[i] != &nothing_) attached_[attached_count_++] = i;
  }
}

void SerialHardware::PlaceUart(int com, std::uint16_t base, int irq) {
  Uart8250& u = uarts_[com - 1];
  int old_irq = places_[com - 1].irq;
  places_[com - 1] = {base, irq};
  ports_.Unmap(&u);
  ports_.Map(base, Uart8250::kPortCount, &u, PortHook(com - 1));
  RouteIrq(old_irq);
  RouteIrq(irq);
}

// The answer is kept for as long as the port space stays as it is.
int SerialHardware::FindDirectCard(std::uint16_t base) const {
  int card = -1;
  for (int i = 0; i < kComPorts && card < 0; ++i) {
    if (places_[i].base == base && ports_.Serves(base, Uart8250::kPortCount, &uarts_[i])) card = i;
  }
  direct_ = {base, ports_.changes(), card};
  return card;
}

std::size_t SerialHardware::CardTransmitRun(int i, std::uint8_t mcr, std::string_view bytes,
                                            int entries_per_byte) {
  if (delivering_ || pic_.Pending() != pic::kNoIrq) return 0;
  HostLine& line = *lines_[i];
  std::size_t n = std::min({bytes.size(), line.send_room(),
                            static_cast<std::size_t>(line.RestingEntries() / entries_per_byte)});
  if (n == 0 || !uarts_[i].TransmitRun(mcr, bytes.substr(0, n))) return 0;
  line.PassRestingEntries(static_cast<int>(n) * entries_per_byte);
  return n;
}

void SerialHardware::SetFossilResident(bool resident) {
  vectors_.Set(fossil::kVector, resident ? fossil_.Handler() : InterruptHandler{});
}

// Cards that share an IRQ share its request line.
void SerialHardware::RouteIrq(int irq) {
  if (irq < 0 || irq > 7) return;  // only the first controller is served
  bool level = false;
  for (int i = 0; i < kComPorts; ++i) {
    if (places_[i].irq == irq && uarts_[i].interrupt_output()) level = true;
  }
  pic_.SetInput(irq, level);
}

std::uint64_t SerialHardware::ReceiveReads() const {
  std::uint64_t n = 0;
  for (int k = 0; k < attached_count_; ++k) n += uarts_[attached_[k]].receive_reads();
  return n;
}

// Interrupts run one after the other, never nested; a handler that takes nothing from
// its UART (its ring is full) is not run again before the next platform entry.
void SerialHardware::DeliverInterrupts() {
  delivering_ = true;
  for (int n = 0; n < kMaxDeliveriesPerEntry && cpu_.interrupts_enabled(); ++n) {
    int irq = pic_.Pending();
    if (irq == pic::kNoIrq) break;
    std::uint64_t reads_before = ReceiveReads();
    auto vector = static_cast<std::uint8_t>(kIrqVectorBase + irq);
    pic_.Acknowledge(irq);
    if (vectors_.Get(vector)) {
      cpu_.TakeInterrupt(vector);
    } else {
      pic_.Write(static_cast<std::uint16_t>(PicRegister::kCommand), pic::kNonSpecificEoi);
    }
    PumpLines();
    if (ReceiveReads() == reads_before) break;
  }
  delivering_ = false;
}

std::uint64_t SerialHardware::LineArrivals() const {
  std::uint64_t sum = 0;
  for (int i = 0; i < attached_count_; ++i) sum += lines_[attached_[i]]->arrivals();
  return sum;
}

void SerialHardware::FlushLines() {
  for (HostLine* line : lines_) line->Flush();
}

void SerialHardware::LetGoLines() {
  for (HostLine* line : lines_) line->LetGo();
}

}  // namespace pc
