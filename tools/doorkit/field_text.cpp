/*
 * Converts between code page 437 bytes and UTF-8, and prints record fields as TOML values.
 * FormatValue picks the form from the type held in the value and, for integers, from the field's
 * kind; it quotes text through QuoteCp437. Utf8ToCp437 goes the other way, decoding one code point
 * at a time and stopping at the first it cannot map.
 */
#include "tools/doorkit/field_text.h"

#include <charconv>
#include <cstdio>

#include "text/cp437.h"

namespace doorkit {
namespace {

// Decodes one UTF-8 sequence at `i`; none for a malformed one.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // `i + extra` is the index of the last continuation byte: a three-byte lead at 0 in a two-byte
  // text gives 2 >= 2 and is refused before anything past the end is read.
  if (extra && i + extra >= s.size()) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += 1 + extra;
  return cp;
}

// Four digits is a minimum width: 0x1F is "001F", 0x1F600 stays "1F600".
std::string Hex4(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value);
  return buf;
}

}  // namespace

std::string QuoteCp437(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    // Where char is signed, upper-half bytes would be negative and fall into the control branch
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      out += "\\u" + Hex4(b);
    } else if (b < 0x80) {
      out += c;
    } else {
      out += text::Cp437ToUtf8(b);
    }
  }
  return out + "\"";
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8, std::string& why) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> cp = NextCodePoint(utf8, i);
    if (!cp) {
      why = "is not UTF-8 text";
      return std::nullopt;
    }
    const std::optional<unsigned char> byte = text::UnicodeToCp437(*cp);
    if (!byte) {
      why = "holds U+" + Hex4(static_cast<unsigned>(*cp)) + ", which code page 437 lacks";
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string FormatValue(const kit::RecordField& field, const kit::FieldValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return QuoteCp437(*s);
  if (const auto* d = std::get_if<double>(&value)) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, *d);
    std::string text(buf, r.ptr);
    // TOML tells a float by its point or exponent.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
  }
  const std::int64_t n = std::get<std::int64_t>(value);
  // A bool field holding something other than 0 or 1 falls through to decimal, so a stored 7 shows
  // as 7.
  if (field.kind == kit::FieldKind::kBool && (n == 0 || n == 1)) return n ? "true" : "false";
  if (field.kind == kit::FieldKind::kChar && n >= 0x20 && n < 0x7F)
    return QuoteCp437(std::string(1, static_cast<char>(n)));
  return std::to_string(n);
}

}  // namespace doorkit
