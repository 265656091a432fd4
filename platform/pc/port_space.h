// The PC's I/O port space: devices claim ranges of port addresses; IN and OUT reach the
// device at the address. Every access is a platform entry: pending interrupts run first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pc/entry_hook.h"

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // `offset` counts from the first port of the device's range.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
  // The value a read would give, without a read's side effects.
  virtual std::uint8_t Peek(std::uint16_t offset) const = 0;
};

class PortSpace {
 public:
  // What an unclaimed address reads as (an open ISA bus).
  static constexpr std::uint8_t kOpenBus = 0xFF;

  // Claims `count` ports from `first`; a later claim overlapping an earlier one wins. An
  // access to the range runs `entry` as its platform entry in place of the access hook
  // (a device whose entry concerns itself alone).
  void Map(std::uint16_t first, std::uint16_t count, PortDevice* device, EntryHook entry = {});
  void Unmap(PortDevice* device);
  // Runs at every access, before it (the platform entry).
  void SetAccessHook(EntryHook hook) { hook_ = hook; }

  // Sees every access after it happened: 'i' or 'o', the port, the value.
  void SetTrace(std::function<void(char, std::uint16_t, std::uint8_t)> trace) {
    trace_ = std::move(trace);
    ++changes_;
  }
  // Rises with every claim, release and trace change: an answer of Serves holds while
  // this stays the same.
  std::uint64_t changes() const { return changes_; }

  std::uint8_t In(std::uint16_t port) {
    const Range* r = Find(port);
    Enter(r);
    std::uint8_t value =
        r ? r->device->Read(static_cast<std::uint16_t>(port - r->first)) : kOpenBus;
    if (trace_) trace_('i', port, value);
    return value;
  }
  void Out(std::uint16_t port, std::uint8_t value) {
    const Range* r = Find(port);
    Enter(r);
    if (r) r->device->Write(static_cast<std::uint16_t>(port - r->first), value);
    if (trace_) trace_('o', port, value);
  }
  std::uint8_t Peek(std::uint16_t port) const;
  // Whether every access to the `count` ports from `first` reaches `device` through an
  // entry of its own, with nobody tracing: the device's owner may then run the entry and
  // the access itself, to the same effect.
  bool Serves(std::uint16_t first, std::uint16_t count, const PortDevice* device) const;

 private:
  struct Range {
    std::uint16_t first;
    std::uint16_t count;
    PortDevice* device;
    EntryHook entry;
  };
  // The entry runs before the access; it never maps or unmaps, so `r` stays valid.
  void Enter(const Range* r) const {
    if (r && r->entry.run) {
      r->entry();
    } else {
      hook_();
    }
  }
  const Range* Find(std::uint16_t port) const {
    if (last_ && static_cast<std::uint16_t>(port - last_->first) < last_->count) return last_;
    return Search(port);
  }
  const Range* Search(std::uint16_t port) const;
  void Remapped();

  std::vector<Range> ranges_;
  // A driver talks to one device for a while: the last range found is tried first.
  mutable const Range* last_ = nullptr;
  bool overlapping_ = false;
  EntryHook hook_;
  std::function<void(char, std::uint16_t, std::uint8_t)> trace_;
  std::uint64_t changes_ = 0;
};

}  // namespace pc
