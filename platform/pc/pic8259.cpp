/*
 * Device lines set the request bits, which are weighed against the mask and the in-service bits to
 * pick an IRQ. Acknowledge puts that IRQ in service without touching its request, and it holds
 * back its own and lower priorities until an end-of-interrupt command clears its bit.
 */
#include "platform/pc/pic8259.h"

namespace pc {

using namespace pic;

void Pic8259::Reset() {
  irr_ = 0;
  isr_ = 0;
  imr_ = kBiosMask;
  read_isr_ = false;
}

void Pic8259::SetInput(int irq, bool level) {
  if (irq < 0 || irq > 7) return;
  auto bit = static_cast<std::uint8_t>(1u << irq);
  irr_ = level ? (irr_ | bit) : (irr_ & ~bit);
}

// The scan runs from IRQ 0 up, so the first bit that matters decides: with 4 in service, a request
// on 3 is returned but one on 5 is not.
int Pic8259::PendingByPriority() const {
  for (int irq = 0; irq < 8; ++irq) {
    auto bit = static_cast<std::uint8_t>(1u << irq);
    if (isr_ & bit) return kNoIrq;  // this one or a higher one is being served
    if ((irr_ & bit) && !(imr_ & bit)) return irq;
  }
  return kNoIrq;
}

void Pic8259::Acknowledge(int irq) {
  if (irq >= 0 && irq < 8) isr_ |= static_cast<std::uint8_t>(1u << irq);
}

std::uint8_t Pic8259::Read(std::uint16_t offset) {
  return Peek(offset);
}

std::uint8_t Pic8259::Peek(std::uint16_t offset) const {
  if (static_cast<PicRegister>(offset) == PicRegister::kMask) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::Write(std::uint16_t offset, std::uint8_t value) {
  if (static_cast<PicRegister>(offset) == PicRegister::kMask) {
    imr_ = value;
    return;
  }
  WriteCommand(value);
}

void Pic8259::WriteCommand(std::uint8_t value) {
  if (value & kIcw1) {
    // Re-initialisation: the BIOS's programming is kept, the state cleared.
    isr_ = 0;
    return;
  }
  if ((value & 0x18) == kOcw3) {
    // The choice lasts for later reads; other low-bit values leave it as it was.
    if ((value & 0x03) == kOcw3ReadIrr) read_isr_ = false;
    if ((value & 0x03) == kOcw3ReadIsr) read_isr_ = true;
    return;
  }
  if ((value & 0xE0) == kNonSpecificEoi) {
    for (int irq = 0; irq < 8; ++irq) {  // the highest-priority one in service ends
      auto bit = static_cast<std::uint8_t>(1u << irq);
      if (isr_ & bit) {
        isr_ &= static_cast<std::uint8_t>(~bit);
        return;
      }
    }
    return;
  }
  // The low three bits name the IRQ: 64h ends IRQ 4 even while a higher one is in service.
  if ((value & 0xE0) == kSpecificEoi) isr_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
}

}  // namespace pc
