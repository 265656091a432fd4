/*
 * Runs handlers from the vector table with the interrupt flag cleared meanwhile and put back
 * afterwards.
 */
#include "platform/pc/cpu.h"

namespace pc {

void Cpu::EnableInterrupts() {
  if_ = true;
  enable_hook_();
}

void Cpu::Intr(std::uint8_t vector, Registers& regs) {
  InterruptHandler h = vectors_.Get(vector);
  if (!h) return;
  bool saved_if = if_;
  if_ = false;  // INT clears IF like a hardware interrupt; IRET restores it
  regs.flags = static_cast<std::uint16_t>(saved_if ? (regs.flags | cpu::kInterruptFlag)
                                                   : (regs.flags & ~cpu::kInterruptFlag));
  h.Call(regs);
  // The saved copy decides, whatever the handler did to if_ or wrote into regs.flags.
  if_ = saved_if;
}

void Cpu::TakeInterrupt(std::uint8_t vector) {
  InterruptHandler h = vectors_.Get(vector);
  ++taken_;
  Registers scratch;
  bool saved_if = if_;
  if_ = false;
  if (h) h.Call(scratch);
  if_ = saved_if;
}

}  // namespace pc
