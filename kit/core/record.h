// A fixed-size little-endian record kept as its exact byte image: typed accessors read
// and write fields at their offsets, and bytes nobody names pass through untouched.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "text/pstring.h"

namespace kit {

// What a named field holds.
enum class FieldKind {
  kU8,    // 8-bit unsigned
  kBool,  // one byte, 0 false, anything else true
  kChar,  // one character byte
  kU32,   // 32-bit unsigned
  kI32,   // 32-bit signed
  kF64,   // IEEE 754 double
  kText,  // length byte and `capacity` characters
};

// A named field of a record, declared once: its name in the board's descriptions, where it
// lies, what it holds and, for a text, its capacity. It stands for its offset wherever an
// offset is taken.
struct Field {
  std::string_view name;
  std::size_t offset = 0;
  FieldKind kind = FieldKind::kU8;
  std::size_t capacity = 0;  // characters of a text; 0 for the other kinds

  constexpr operator std::size_t() const { return offset; }
};

constexpr Field TextField(std::string_view name, std::size_t at, std::size_t capacity) {
  return {name, at, FieldKind::kText, capacity};
}
constexpr Field NumField(std::string_view name, std::size_t at, FieldKind kind) {
  return {name, at, kind, 0};
}

// Text fields repeated at a fixed stride: name_1 .. name_count.
struct FieldSeries {
  std::string_view name;
  std::size_t first;  // entry 1
  std::size_t stride;
  int count;
  std::size_t capacity;

  // Entry k; one outside 1..count lies where the stride puts it.
  constexpr Field At(int k) const {
    const std::ptrdiff_t at =
        static_cast<std::ptrdiff_t>(first) + static_cast<std::ptrdiff_t>(stride) * (k - 1);
    return TextField(name, static_cast<std::size_t>(at), capacity);
  }
};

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
  text::Str Str(const Field& f) const { return Str(f.offset, f.capacity); }
  // A named field's capacity is its declaration's, never a second figure at the call.
  text::Str Str(const Field& f, std::size_t cap) const = delete;
  // Writes the text cut to `cap`; the unused bytes of the field become 0.
  void SetStr(std::size_t at, std::size_t cap, std::string_view v) {
    if (at >= N) return;
    cap = Room(at, cap);
    std::size_t len = std::min(v.size(), cap);
    bytes_[at] = static_cast<std::uint8_t>(len);
    std::memset(bytes_.data() + at + 1, 0, cap);
    std::memcpy(bytes_.data() + at + 1, v.data(), len);
  }
  void SetStr(const Field& f, std::string_view v) { SetStr(f.offset, f.capacity, v); }
  void SetStr(const Field& f, std::size_t cap, std::string_view v) = delete;

 private:
  // The capacity that fits between the length byte at `at` and the end of the record.
  static constexpr std::size_t Room(std::size_t at, std::size_t cap) {
    return std::min(cap, N - at - 1);
  }

  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace kit
