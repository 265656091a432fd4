// A fixed-size little-endian record kept as its exact byte image: typed accessors read
// and write fields at their offsets, and bytes nobody names pass through untouched.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "text/pstring.h"

namespace kit {

template <std::size_t N>
class Record {
 public:
  static constexpr std::size_t kSize = N;

  std::span<std::uint8_t, N> bytes() { return std::span<std::uint8_t, N>(bytes_); }
  std::span<const std::uint8_t, N> bytes() const {
    return std::span<const std::uint8_t, N>(bytes_);
  }
  // Replaces the image with `data`; a shorter source leaves the remaining bytes as they were.
  void Load(std::span<const std::uint8_t> data) {
    std::memcpy(bytes_.data(), data.data(), std::min(N, data.size()));
  }
  void Clear() { bytes_.fill(0); }

  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  void SetU8(std::size_t at, std::uint8_t v) { bytes_[at] = v; }
  bool Bool(std::size_t at) const { return bytes_[at] != 0; }
  void SetBool(std::size_t at, bool v) { bytes_[at] = v ? 1 : 0; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  void SetU16(std::size_t at, std::uint16_t v) {
    bytes_[at] = v & 0xFF;
    bytes_[at + 1] = v >> 8;
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) |
           (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  }
  void SetU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  void SetI32(std::size_t at, std::int32_t v) { SetU32(at, static_cast<std::uint32_t>(v)); }
  // An IEEE 754 double stored little-endian, whatever the host's byte order.
  double F64(std::size_t at) const {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes_[at + i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  void SetF64(std::size_t at, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }

  // A string of capacity `cap` at `at`: a length byte, then `cap` bytes. A length byte
  // above the capacity (a board's mistake) reads as the capacity, never past the field
  // nor past the end of the record.
  text::Str Str(std::size_t at, std::size_t cap) const {
    if (at >= N) return text::Str();
    std::size_t len = std::min<std::size_t>(bytes_[at], Room(at, cap));
    return text::Str(std::string_view(reinterpret_cast<const char*>(bytes_.data() + at + 1), len));
  }
  // Writes the text cut to `cap`; the unused bytes of the field become 0.
  void SetStr(std::size_t at, std::size_t cap, std::string_view v) {
    if (at >= N) return;
    cap = Room(at, cap);
    std::size_t len = std::min(v.size(), cap);
    bytes_[at] = static_cast<std::uint8_t>(len);
    std::memset(bytes_.data() + at + 1, 0, cap);
    std::memcpy(bytes_.data() + at + 1, v.data(), len);
  }

 private:
  // The capacity that fits between the length byte at `at` and the end of the record.
  static constexpr std::size_t Room(std::size_t at, std::size_t cap) {
    return std::min(cap, N - at - 1);
  }

  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace kit
