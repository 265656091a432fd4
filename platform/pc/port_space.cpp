#include "platform/pc/port_space.h"

#include <algorithm>

namespace pc {

void PortSpace::Map(std::uint16_t first, std::uint16_t count, PortDevice* device) {
  ranges_.insert(ranges_.begin(), Range{first, count, device});
}

void PortSpace::Unmap(PortDevice* device) {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
}

const PortSpace::Range* PortSpace::Find(std::uint16_t port) const {
  for (const Range& r : ranges_) {
    if (port >= r.first && port - r.first < r.count) return &r;
  }
  return nullptr;
}

std::uint8_t PortSpace::In(std::uint16_t port) {
  if (hook_) hook_();
  const Range* r = Find(port);
  std::uint8_t value = r ? r->device->Read(static_cast<std::uint16_t>(port - r->first)) : kOpenBus;
  if (trace_) trace_('i', port, value);
  return value;
}

void PortSpace::Out(std::uint16_t port, std::uint8_t value) {
  if (hook_) hook_();
  if (const Range* r = Find(port))
    r->device->Write(static_cast<std::uint16_t>(port - r->first), value);
  if (trace_) trace_('o', port, value);
}

std::uint8_t PortSpace::Peek(std::uint16_t port) const {
  const Range* r = Find(port);
  return r ? r->device->Peek(static_cast<std::uint16_t>(port - r->first)) : kOpenBus;
}

}  // namespace pc
