// Several key sources as the one the BIOS keyboard reads (the sysop's terminal and the
// console socket): whole keys, taken from each in turn, so an extended key's 0 and its
// scan code always come from the same source.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pc/bios_keyboard.h"

namespace host {

class KeySources : public pc::KeySource {
 public:
  void Add(pc::KeySource* source) { sources_.push_back(source); }
  bool empty() const { return sources_.empty(); }
  std::size_t size() const { return sources_.size(); }
  pc::KeySource* only() const { return sources_.size() == 1 ? sources_[0] : nullptr; }

  std::optional<std::uint8_t> NextByte() override {
    if (mid_key_) {
      pc::KeySource* s = mid_key_;
      mid_key_ = nullptr;
      return s->NextByte();
    }
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      pc::KeySource* s = sources_[(next_ + i) % sources_.size()];
      std::optional<std::uint8_t> b = s->NextByte();
      if (!b) continue;
      next_ = (next_ + i + 1) % sources_.size();
      if (*b == 0) mid_key_ = s;
      return b;
    }
    return std::nullopt;
  }

 private:
  std::vector<pc::KeySource*> sources_;
  std::size_t next_ = 0;
  pc::KeySource* mid_key_ = nullptr;
};

}  // namespace host
