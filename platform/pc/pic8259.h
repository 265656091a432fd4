// The 8259 programmable interrupt controller at ports 20h/21h: eight request lines, the
// mask register, the in-service register and the end-of-interrupt command. IRQ 0 has
// the highest priority. The lines are level-sensitive here: a device that still holds
// its line after the end of interrupt is served again, so a byte the handler left in
// the UART is raised again instead of being lost.
#pragma once

#include <cstdint>

#include "platform/pc/port_space.h"

namespace pc {

enum class PicRegister : std::uint16_t {
  kCommand = 0,  // port 20h: OCW2 (end of interrupt), OCW3 (register read select)
  kMask = 1,     // port 21h: interrupt mask, bit n masks IRQ n
};

namespace pic {
constexpr std::uint16_t kBasePort = 0x20;
constexpr std::uint8_t kNonSpecificEoi = 0x20;
constexpr std::uint8_t kSpecificEoi = 0x60;  // plus the IRQ number in bits 0..2
constexpr std::uint8_t kOcw3 = 0x08;         // bit 3 set, bit 4 clear: OCW3
constexpr std::uint8_t kOcw3ReadIrr = 0x02;
constexpr std::uint8_t kOcw3ReadIsr = 0x03;
constexpr std::uint8_t kIcw1 = 0x10;  // bit 4 set: initialisation
// The mask the BIOS leaves: timer, keyboard, cascade and floppy open; the serial lines
// (IRQ 3 and 4), the parallel port and IRQ 5 closed.
constexpr std::uint8_t kBiosMask = 0xB8;
constexpr int kNoIrq = -1;
}  // namespace pic

class Pic8259 : public PortDevice {
 public:
  static constexpr std::uint16_t kPortCount = 2;

  void Reset();

  // A device's request line (the owner ORs lines that share an IRQ).
  void SetInput(int irq, bool level);
  // The IRQ the CPU would be interrupted by now, or kNoIrq: requested, not masked, and
  // nothing of the same or higher priority in service.
  int Pending() const { return (irr_ & ~imr_) == 0 ? pic::kNoIrq : PendingByPriority(); }
  // The CPU takes the interrupt: the IRQ goes in service.
  void Acknowledge(int irq);

  std::uint8_t mask() const { return imr_; }
  std::uint8_t in_service() const { return isr_; }
  std::uint8_t requests() const { return irr_; }

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;
  std::uint8_t Peek(std::uint16_t offset) const override;

 private:
  void WriteCommand(std::uint8_t value);
  int PendingByPriority() const;

  std::uint8_t irr_ = 0;  // request lines as they stand
  std::uint8_t isr_ = 0;
  std::uint8_t imr_ = pic::kBiosMask;
  bool read_isr_ = false;  // OCW3 selects what port 20h reads
};

}  // namespace pc
