/*
 * Keeps the claims on port addresses newest first, so the first match in a search is the claim
 * that wins. Map and Unmap both end in Remapped, which drops the cached hit and works out whether
 * caching is allowed. Lookups try that cached range before Search walks the list.
 */
#include "platform/pc/port_space.h"

#include <algorithm>

namespace pc {

void PortSpace::Map(std::uint16_t first, std::uint16_t count, PortDevice* device, EntryHook entry) {
  ranges_.insert(ranges_.begin(), Range{first, count, device, entry});
  Remapped();
}

void PortSpace::Unmap(PortDevice* device) {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
  Remapped();
}

// The last hit may answer for its ports only while no other claim covers any of them.
void PortSpace::Remapped() {
  ++changes_;
  // Inserting or erasing moves the elements, so a pointer kept from before would dangle.
  last_ = nullptr;
  overlapping_ = false;
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    for (std::size_t j = i + 1; j < ranges_.size(); ++j) {
      const Range& a = ranges_[i];
      const Range& b = ranges_[j];
      // Ends are exclusive: 3F8h+8 and 3FCh+2 overlap, as 3F8h < 3FEh and 3FCh < 400h.
      if (a.first < b.first + b.count && b.first < a.first + a.count) overlapping_ = true;
    }
  }
}

const PortSpace::Range* PortSpace::Search(std::uint16_t port) const {
  for (const Range& r : ranges_) {
    if (port >= r.first && port - r.first < r.count) {
      if (!overlapping_) last_ = &r;
      return &r;
    }
  }
  return nullptr;
}

std::uint8_t PortSpace::Peek(std::uint16_t port) const {
  const Range* r = Find(port);
  return r ? r->device->Peek(static_cast<std::uint16_t>(port - r->first)) : kOpenBus;
}

bool PortSpace::Serves(std::uint16_t first, std::uint16_t count, const PortDevice* device) const {
  // An access made straight to the device would never reach the trace.
  if (trace_) return false;
  // One claim covering the whole range answers for all of it unless claims overlap.
  const Range* whole = Find(first);
  if (!whole || whole->device != device || !whole->entry.run) return false;
  if (!overlapping_ && first - whole->first + count <= whole->count) return true;
  // The 32-bit counter can reach 10000h, the end of FFF8h+8, where a 16-bit one would wrap to 0
  // and loop forever.
  for (std::uint32_t port = first; port < first + std::uint32_t{count}; ++port) {
    const Range* r = Find(static_cast<std::uint16_t>(port));
    if (!r || r->device != device || !r->entry.run) return false;
  }
  return true;
}

}  // namespace pc
