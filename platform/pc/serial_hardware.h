// The PC's serial hardware: the 8250 UARTs of the COM ports and the FOSSIL driver on
// interrupt 14h, each bound to the host lines attached to the ports. The machine wires it
// to its I/O port space, interrupt controller, interrupt-vector table and CPU.
//
// Interrupts are delivered at platform entries (a port access, STI, a keyboard test, a
// delay, a clock read, an idle wait): when a UART raises its line, OUT2 lets it through,
// the controller's mask allows it and the CPU's interrupt flag is set, the handler in
// the vector table runs there. A test thus replays the same bytes to the same outcome.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos/clock.h"
#include "platform/pc/cpu.h"
#include "platform/pc/fossil_resident.h"
#include "platform/pc/host_line.h"
#include "platform/pc/interrupt_vectors.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/port_space.h"
#include "platform/pc/uart8250.h"

namespace pc {

// Where each COM port's card sits on the PC unless a driver is configured otherwise.
struct ComPortPlace {
  std::uint16_t base;
  int irq;
};
inline constexpr std::array<ComPortPlace, 8> kStandardComPorts = {{
    {0x3F8, 4},
    {0x2F8, 3},
    {0x3E8, 4},
    {0x2E8, 3},
    {0x4220, 3},
    {0x4228, 3},
    {0x5220, 3},
    {0x5228, 3},
}};
// Hardware IRQ n runs the handler of vector n + 8.
constexpr std::uint8_t kIrqVectorBase = 0x08;

class SerialHardware {
 public:
  static constexpr int kComPorts = 8;

  SerialHardware(dos::Clock& clock, PortSpace& ports, Pic8259& pic, InterruptVectors& vectors,
                 Cpu& cpu);
  SerialHardware(const SerialHardware&) = delete;
  SerialHardware& operator=(const SerialHardware&) = delete;

  // A platform entry: host bytes move, pending interrupts run. At every port access but
  // those to a UART, whose entry moves its own line's bytes only.
  void Service() {
    if (delivering_) return;
    PumpLines();
    if (cpu_.interrupts_enabled() && pic_.Pending() != pic::kNoIrq) DeliverInterrupts();
  }
  // Everything buffered for the callers goes to the host now (before a delay or a wait).
  void FlushLines();
  // The run's end: every line's last bytes sent and the line let go (HostLine::LetGo).
  void LetGoLines();
  // The attached lines' arrivals added up (HostLine::arrivals).
  std::uint64_t LineArrivals() const;

  // COM port n, from 1. A null line is "nothing attached".
  void AttachLine(int com, HostLine* line);
  HostLine& line(int com) { return *lines_[com - 1]; }
  bool HasLine(int com) const { return lines_[com - 1] != &nothing_; }
  Uart8250& uart(int com) { return uarts_[com - 1]; }
  // The sysop sets the card's address and IRQ to match the configuration; here the
  // driver's open does it for the card of COM n, at the base and IRQ it will use.
  void PlaceUart(int com, std::uint16_t base, int irq);
  ComPortPlace place(int com) const { return places_[com - 1]; }

  // A driver's register access to COM card `i` (from 0) without the port space: the same
  // platform entry and the same effect as IN or OUT at the card's address, for the card
  // DirectCard names (the answer holds while nothing maps ports or traces them).
  int DirectCard(std::uint16_t base) const {  // -1: the accesses go through the ports
    if (direct_.base == base && direct_.changes == ports_.changes()) return direct_.card;
    return FindDirectCard(base);
  }
  std::uint8_t CardIn(int i, UartRegister reg) {
    ServicePort(i);
    if (reg == UartRegister::kModemStatus) return uarts_[i].ReadModemStatus();  // the carrier look
    return uarts_[i].Read(static_cast<std::uint16_t>(reg));
  }
  void CardOut(int i, UartRegister reg, std::uint8_t value) {
    ServicePort(i);
    uarts_[i].Write(static_cast<std::uint16_t>(reg), value);
  }

  // A polled sender's leading bytes of `bytes` to COM card `i` in one step (Uart8250::
  // TransmitRun), each byte standing for `entries_per_byte` accesses to the card: only
  // as many as pass with the line resting and no interrupt to deliver, so no access
  // among them would have done anything else. Returns how many were sent (0: send the
  // next byte access by access).
  std::size_t CardTransmitRun(int i, std::uint8_t mcr, std::string_view bytes,
                              int entries_per_byte);

  // Whether a FOSSIL driver is resident (it answers interrupt 14h).
  void SetFossilResident(bool resident);

  PortSpace& ports() { return ports_; }
  Pic8259& pic() { return pic_; }
  InterruptVectors& vectors() { return vectors_; }
  Cpu& cpu() { return cpu_; }
  FossilResident& fossil() { return fossil_; }

 private:
  int FindDirectCard(std::uint16_t base) const;
  static void ServiceEntry(void* self);
  static void PortEntry(void* port_entry);
  static void HeldInterruptsEntry(void* self);
  // An access to COM n's card: the entry pumps that port's line alone.
  struct PortEntryContext {
    SerialHardware* hardware;
    int index;
  };
  void ServicePort(int i) {
    if (delivering_) return;
    if (lines_[i]->PumpDue()) {
      lines_[i]->Pump();
      uarts_[i].Pump();
    }
    if (cpu_.interrupts_enabled() && pic_.Pending() != pic::kNoIrq) DeliverInterrupts();
  }
  pc::EntryHook PortHook(int i) { return {&PortEntry, &port_entries_[i]}; }
  void PresetAsBoardLeftIt(Uart8250& uart);
  void RouteIrq(int irq);
  void PumpLines() {
    for (int k = 0; k < attached_count_; ++k) {
      int i = attached_[k];
      if (!lines_[i]->PumpDue()) continue;  // resting: nothing for its UART either
      lines_[i]->Pump();
      uarts_[i].Pump();
    }
  }
  void DeliverInterrupts();
  std::uint64_t ReceiveReads() const;

  static constexpr int kMaxDeliveriesPerEntry = 65536;

  PortSpace& ports_;
  Pic8259& pic_;
  InterruptVectors& vectors_;
  Cpu& cpu_;
  std::array<Uart8250, kComPorts> uarts_;
  std::array<ComPortPlace, kComPorts> places_ = kStandardComPorts;
  NullLine nothing_;
  std::array<HostLine*, kComPorts> lines_;
  std::array<int, kComPorts> attached_{};  // the ports with a line, for the pump
  std::array<PortEntryContext, kComPorts> port_entries_{};
  int attached_count_ = 0;
  FossilResident fossil_;
  bool delivering_ = false;
  struct DirectAnswer {
    std::uint16_t base = 0;
    std::uint64_t changes = ~std::uint64_t{0};
    int card = -1;
  };
  mutable DirectAnswer direct_;
};

}  // namespace pc
