// Every named field of the three record files, by name: where it lies, what it holds and
// how much text it takes. The sysop's tool sets fields by these names and shows records
// with them; the door itself uses the typed accessors of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "kit/core/record.h"
#include "text/pstring.h"

namespace kit {

struct RecordField {
  std::string name;
  std::size_t offset = 0;
  FieldKind kind = FieldKind::kU8;
  std::size_t capacity = 0;  // characters of a text; 0 for the other kinds

  // Bytes the field takes in the record.
  std::size_t Width() const;
};

using FieldTable = std::span<const RecordField>;

// The tables, in the order of their offsets.
FieldTable BoardConfigFields();
FieldTable DoorInfoFields();
FieldTable NodeStatusFields();
const RecordField* FindField(FieldTable table, std::string_view name);

// A field's value: a whole number (integers, booleans and the character as its byte), a
// double, or a text (code page 437 bytes, as long as it came, so a check can see it).
using FieldValue = std::variant<std::int64_t, double, std::string>;

struct IntegerRange {
  std::int64_t min;
  std::int64_t max;
};
// The whole numbers a field of this kind holds (a double takes any).
IntegerRange RangeOf(FieldKind kind);

// Whether the value fits the field: the right sort of value, a number in range, a text
// within the capacity. On false, `why` says what is wrong.
bool FieldAccepts(const RecordField& field, const FieldValue& value, std::string& why);

template <std::size_t N>
FieldValue GetField(const Record<N>& r, const RecordField& f) {
  switch (f.kind) {
    case FieldKind::kU8:
    case FieldKind::kBool:
    case FieldKind::kChar:
      return std::int64_t{r.U8(f.offset)};
    case FieldKind::kU32:
      return std::int64_t{r.U32(f.offset)};
    case FieldKind::kI32:
      return std::int64_t{r.I32(f.offset)};
    case FieldKind::kF64:
      return r.F64(f.offset);
    case FieldKind::kText:
      return r.Str(f.offset, f.capacity).str();
  }
  return std::int64_t{0};
}

// Writes a value that FieldAccepts took; a whole number for a double is converted.
template <std::size_t N>
void SetField(Record<N>& r, const RecordField& f, const FieldValue& v) {
  if (f.kind == FieldKind::kText) {
    r.SetStr(f.offset, f.capacity, std::get<std::string>(v));
    return;
  }
  if (f.kind == FieldKind::kF64) {
    r.SetF64(f.offset, std::holds_alternative<double>(v)
                           ? std::get<double>(v)
                           : static_cast<double>(std::get<std::int64_t>(v)));
    return;
  }
  const std::int64_t n = std::get<std::int64_t>(v);
  switch (f.kind) {
    case FieldKind::kU32:
    case FieldKind::kI32:
      r.SetU32(f.offset, static_cast<std::uint32_t>(n));
      return;
    default:
      r.SetU8(f.offset, static_cast<std::uint8_t>(n));
  }
}

}  // namespace kit
