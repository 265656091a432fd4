// The emulated CPU as the door sees it: the register block of a software interrupt, the
// interrupt flag (CLI/STI), INT n through the vector table, and the taking of a hardware
// interrupt.
#pragma once

#include <cstdint>

#include "platform/pc/entry_hook.h"
#include "platform/pc/interrupt_vectors.h"

namespace pc {

// The processor registers as a software interrupt passes them: AX, BX, CX, DX, BP, SI,
// DI, DS, ES and the flags, 16 bits each, 20 bytes in all.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void Clear() { *this = Registers{}; }
};
static_assert(sizeof(Registers) == 20, "the register block is 20 bytes");

namespace cpu {
constexpr std::uint16_t kInterruptFlag = 0x0200;  // FLAGS bit 9
}  // namespace cpu

class Cpu {
 public:
  explicit Cpu(InterruptVectors& vectors) : vectors_(vectors) {}

  bool interrupts_enabled() const { return if_; }
  void DisableInterrupts() { if_ = false; }  // CLI
  // STI. Interrupts that were held back are taken at once (through the hook).
  void EnableInterrupts();
  // Runs where interrupts become possible again; the serial hardware delivers there.
  void SetEnableHook(EntryHook hook) { enable_hook_ = hook; }

  // INT n: runs the handler the vector names with the registers; no handler, no effect.
  void Intr(std::uint8_t vector, Registers& regs);
  // Takes a hardware interrupt: the flags are saved, interrupts disabled while the
  // handler runs, and the flags restored on its return (IRET).
  void TakeInterrupt(std::uint8_t vector);
  // Hardware interrupts taken so far.
  std::uint64_t interrupts_taken() const { return taken_; }

 private:
  InterruptVectors& vectors_;
  EntryHook enable_hook_;
  bool if_ = true;
  std::uint64_t taken_ = 0;
};

}  // namespace pc
