// A length-prefixed text of at most Cap code page 437 bytes (Cap <= 255). Every way of
// putting more into it (construction, assignment, appending) cuts silently at the
// capacity, so the door's texts can never grow past what its records and screens hold.
// Only the bytes within the length are ever read (past it a text reads 0), so the bytes
// beyond are left unwritten: a text is made and copied at the cost of what it holds.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace text {

template <std::size_t Cap>
class PString {
  static_assert(Cap >= 1 && Cap <= 255, "a length byte holds at most 255");

 public:
  static constexpr std::size_t kCapacity = Cap;

  // User-provided, so that even PString() or PString{} leaves the bytes unwritten.
  constexpr PString() noexcept {}
  PString(std::string_view s) { Assign(s); }               // NOLINT: texts convert implicitly, cut
  PString(const char* s) { Assign(std::string_view(s)); }  // NOLINT
  PString(const std::string& s) { Assign(std::string_view(s)); }  // NOLINT
  // A copy moves the bytes the text holds, never the unwritten ones past them.
  PString(const PString& o) noexcept : len_(o.len_) {
    std::memcpy(data_.data(), o.data_.data(), len_);
  }
  PString& operator=(const PString& o) noexcept {
    Assign(o.view());
    return *this;
  }
  template <std::size_t M>
  PString(const PString<M>& o) {  // NOLINT: cut to this capacity
    Assign(o.view());
  }
  // A single character, as the door often builds a text of one.
  static PString Of(char c) {
    PString p;
    p.push_back(c);
    return p;
  }
  // `n` copies of the character `c`.
  static PString Repeat(char c, std::size_t n) {
    PString p;
    p.len_ = static_cast<std::uint8_t>(std::min(n, Cap));
    std::memset(p.data_.data(), static_cast<unsigned char>(c), p.len_);
    return p;
  }

  PString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  template <std::size_t M>
  PString& operator=(const PString<M>& o) {
    Assign(o.view());
    return *this;
  }

  std::size_t size() const { return len_; }
  std::size_t length() const { return len_; }
  bool empty() const { return len_ == 0; }
  static constexpr std::size_t capacity() { return Cap; }

  // Bytes, 0-based. Reading past the length gives 0, never undefined bytes.
  unsigned char operator[](std::size_t i) const {
    return i < len_ ? static_cast<unsigned char>(data_[i]) : 0;
  }
  // 1-based access as the door's algorithms count positions; 0 past the end.
  unsigned char At1(std::size_t pos) const { return pos >= 1 ? (*this)[pos - 1] : 0; }
  void Set(std::size_t i, char c) {
    if (i < len_) data_[i] = c;
  }
  unsigned char back() const { return len_ ? static_cast<unsigned char>(data_[len_ - 1]) : 0; }

  std::string_view view() const { return std::string_view(data_.data(), len_); }
  std::string str() const { return std::string(view()); }
  const char* data() const { return data_.data(); }
  auto begin() const { return view().begin(); }
  auto end() const { return view().end(); }

  void push_back(char c) {
    if (len_ < Cap) data_[len_++] = c;
  }
  void pop_back() {
    if (len_) --len_;
  }
  PString& operator+=(std::string_view s) {
    std::size_t n = std::min(s.size(), Cap - len_);
    std::memcpy(data_.data() + len_, s.data(), n);
    len_ = static_cast<std::uint8_t>(len_ + n);
    return *this;
  }
  PString& operator+=(char c) {
    push_back(c);
    return *this;
  }
  template <std::size_t M>
  PString& operator+=(const PString<M>& o) {
    return *this += o.view();
  }
  // Shortens the text; a longer length than the text holds is ignored.
  void Truncate(std::size_t n) {
    if (n < len_) len_ = static_cast<std::uint8_t>(n);
  }
  void clear() { len_ = 0; }

  // Characters from the 1-based position `pos`, at most `count` of them; empty when
  // pos is beyond the end (the classic Copy).
  PString Copy(std::size_t pos, std::size_t count) const {
    if (pos < 1) pos = 1;
    if (pos > len_) return PString();
    return PString(view().substr(pos - 1, count));
  }
  // Removes `count` characters from the 1-based position `pos`.
  void Delete(std::size_t pos, std::size_t count) {
    if (pos < 1 || pos > len_ || count == 0) return;
    std::size_t n = std::min(count, len_ - (pos - 1));
    std::memmove(data_.data() + pos - 1, data_.data() + pos - 1 + n, len_ - (pos - 1) - n);
    len_ = static_cast<std::uint8_t>(len_ - n);
  }
  bool Contains(char c) const { return view().find(c) != std::string_view::npos; }

  // Byte-by-byte comparison with bytes as unsigned values, a prefix ordered first.
  friend std::strong_ordering operator<=>(const PString& a, const PString& b) {
    return Compare(a.view(), b.view());
  }
  friend bool operator==(const PString& a, const PString& b) { return a.view() == b.view(); }
  friend bool operator==(const PString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const PString& a, const char* b) { return a.view() == b; }

  static std::strong_ordering Compare(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      auto x = static_cast<unsigned char>(a[i]);
      auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x <=> y;
    }
    return a.size() <=> b.size();
  }

 private:
  void Assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(std::min(s.size(), Cap));
    std::memmove(data_.data(), s.data(), len_);
  }

  std::uint8_t len_ = 0;
  std::array<char, Cap> data_;  // NOLINT: bytes past len_ are never read
};

using Str = PString<255>;

// Concatenation gives a full-capacity text; assigning it cuts at the destination.
template <std::size_t A, std::size_t B>
Str operator+(const PString<A>& a, const PString<B>& b) {
  Str r(a);
  r += b.view();
  return r;
}
template <std::size_t A>
Str operator+(const PString<A>& a, std::string_view b) {
  Str r(a);
  r += b;
  return r;
}
template <std::size_t A>
Str operator+(const PString<A>& a, const char* b) {
  return a + std::string_view(b);
}
template <std::size_t A>
Str operator+(std::string_view a, const PString<A>& b) {
  Str r(a);
  r += b.view();
  return r;
}
template <std::size_t A>
Str operator+(const char* a, const PString<A>& b) {
  return std::string_view(a) + b;
}
template <std::size_t A>
Str operator+(const PString<A>& a, char c) {
  Str r(a);
  r += c;
  return r;
}

}  // namespace text
