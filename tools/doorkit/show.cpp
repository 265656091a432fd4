/*
 * Turns the raw bytes of a record file into text lines, one for each named field. ShowRecord picks
 * the record type by the number of bytes, and the Lines template loads that type and walks its
 * field table.
 */
#include "tools/doorkit/show.h"

#include <cstdio>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/node_status.h"
#include "kit/core/record_fields.h"
#include "tools/doorkit/board_file.h"
#include "tools/doorkit/field_text.h"

namespace doorkit {
namespace {

constexpr char kSecretField[] = "password";

std::string Line(std::size_t offset, const std::string& name, const std::string& value) {
  char head[40];
  // The offset is right-aligned in 5 places and the name padded to 20, so values start in the same
  // column for names up to that length.
  std::snprintf(head, sizeof head, "%5zu %-20s ", offset, name.c_str());
  return head + value;
}

template <typename R>
std::vector<std::string> Lines(std::span<const std::uint8_t> bytes, kit::FieldTable table,
                               bool reveal) {
  R record;
  record.Load(bytes);
  std::vector<std::string> lines;
  for (const kit::RecordField& f : table) {
    std::string value = FormatValue(f, kit::GetField(record, f));
    // Just the shown text is replaced, so the line still gives the field's offset and name.
    if (f.name == kSecretField && !reveal) value = "(hidden; --reveal shows it)";
    lines.push_back(Line(f.offset, f.name, value));
  }
  return lines;
}

}  // namespace

std::vector<std::string> ShowRecord(std::span<const std::uint8_t> bytes, bool reveal) {
  // This works because the three sizes differ; equal ones would be duplicate case labels and not
  // compile.
  switch (bytes.size()) {
    case kit::BoardConfig::kSize:
      return Lines<kit::BoardConfig>(bytes, kit::BoardConfigFields(), reveal);
    case kit::DoorInfo::kSize:
      return Lines<kit::DoorInfo>(bytes, kit::DoorInfoFields(), reveal);
    case kit::NodeStatus::kSize:
      return Lines<kit::NodeStatus>(bytes, kit::NodeStatusFields(), reveal);
    default:
      throw BoardError(std::to_string(bytes.size()) +
                       " bytes: not a CONFIG (10000), door record (1453) or NODE (106) file");
  }
}

}  // namespace doorkit
