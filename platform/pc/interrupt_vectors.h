// The interrupt-vector table: 256 entries, each naming the handler an interrupt runs.
// A handler is a function and its context, comparable like a far pointer, so a driver
// can save the one it found and put it back.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Registers;

struct InterruptHandler {
  void (*entry)(void* context, Registers& regs) = nullptr;
  void* context = nullptr;

  explicit operator bool() const { return entry != nullptr; }
  bool operator==(const InterruptHandler&) const = default;
  void Call(Registers& regs) const { entry(context, regs); }
};

class InterruptVectors {
 public:
  static constexpr int kCount = 256;

  InterruptHandler Get(std::uint8_t vector) const { return table_[vector]; }
  void Set(std::uint8_t vector, InterruptHandler handler) { table_[vector] = handler; }

 private:
  std::array<InterruptHandler, kCount> table_{};
};

}  // namespace pc
