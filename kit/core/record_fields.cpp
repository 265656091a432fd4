/*
 * Turns the field declarations of the three records into tables searched by name, and checks
 * values against them. Each table is built on its first request and kept to the end of the
 * program, so the spans and field pointers handed out stay valid. A caller finds a field with
 * FindField, passes the value through FieldAccepts and then writes it with SetField, which relies
 * on that check.
 */
#include "kit/core/record_fields.h"

#include <initializer_list>
#include <limits>
#include <vector>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/node_status.h"

namespace kit {
namespace {

RecordField Entry(const Field& f) {
  return {std::string(f.name), f.offset, f.kind, f.capacity};
}

std::vector<RecordField> Entries(std::initializer_list<Field> fields) {
  std::vector<RecordField> t;
  for (const Field& f : fields) t.push_back(Entry(f));
  return t;
}

// name_1 .. name_count.
void AddSeries(std::vector<RecordField>& t, const FieldSeries& series) {
  // At gives the same name for every k, so the number is added here: a series at 2313 with stride
  // 66 yields _1 at 2313 and _2 at 2379. A count of 0 adds nothing.
  for (int k = 1; k <= series.count; ++k) {
    RecordField entry = Entry(series.At(k));
    entry.name += "_" + std::to_string(k);
    t.push_back(std::move(entry));
  }
}

std::vector<RecordField> BuildBoardConfig() {
  using C = BoardConfig;
  std::vector<RecordField> t = Entries({
      C::kBoardName,  C::kSysopName,      C::kLocation,      C::kStringDir,
      C::kSystemDir,  C::kConfInfoDir,    C::kCaptureDir,    C::kUartIrq,
      C::kUartVector, C::kUartBase,       C::kDriverKind,    C::kComPort,
      C::kPortSpeed,  C::kParity,         C::kDataBits,      C::kStopBits,
      C::kHangUpText, C::kOffHookCommand, C::kAlertFlash,    C::kAlertTone,
      C::kReadQzDoor, C::kBarForeground,  C::kBarBackground, C::kBarAlertForeground,
      C::kMonochrome, C::kConfOrdinals,
  });
  // The three series lie between the single fields before and after them; adding them last would
  // break the offset order the table keeps.
  AddSeries(t, C::kMacro);
  AddSeries(t, C::kProtocol);
  AddSeries(t, C::kTextDir);
  const std::vector<RecordField> tail = Entries({
      C::kLines25,
      C::kLines30,
      C::kLines34,
      C::kLines43,
      C::kLines50,
      C::kLines60,
      C::kWatchRing,
      C::kStartPage,
  });
  t.insert(t.end(), tail.begin(), tail.end());
  return t;
}

std::vector<RecordField> BuildDoorInfo() {
  using D = DoorInfo;
  return Entries({
      D::kUserName,     D::kUserLocation, D::kRealName,       D::kNetName,        D::kPassword,
      D::kPhone,        D::kComputer,     D::kAccessGroup,    D::kConference,     D::kPageLength,
      D::kRatio,        D::kRatioType,    D::kSecurity,       D::kCalls,          D::kUploads,
      D::kDownloads,    D::kBytesUp,      D::kBytesDown,      D::kBytesCounted,   D::kByteAllowance,
      D::kMessagesLeft, D::kMessagesRead, D::kUploadCps,      D::kDownloadCps,    D::kLastCallDate,
      D::kSecondsLeft,  D::kPass384,      D::kLanguage,       D::kProtocol,       D::kHidden,
      D::kSentBy,       D::kFlagF2,       D::kWho1,           D::kEnterTime,      D::kConnectSpeed,
      D::kBaudText,     D::kFlagS,        D::kSysopAvailable, D::kStatusBarShown, D::kCaptureOn,
      D::kFlagF,        D::kPageRequest,  D::kGraphicsMode,   D::kLocalOnly,      D::kPass1114,
      D::kNode,         D::kPass1119,
  });
}

std::vector<RecordField> BuildNodeStatus() {
  using S = NodeStatus;
  return Entries({
      S::kUserName,
      S::kUserLocation,
      S::kPass62,
      S::kPortSpeed,
      S::kWho1,
      S::kStatus,
      S::kText,
      S::kSecondsLeft,
      S::kPass97,
      S::kConference,
      S::kPass105,
  });
}

}  // namespace

std::size_t RecordField::Width() const {
  switch (kind) {
    case FieldKind::kU32:
    case FieldKind::kI32:
      return 4;
    case FieldKind::kF64:
      return 8;
    case FieldKind::kText:
      // One more than the capacity, for the length byte: a text of 30 takes 31 bytes.
      return capacity + 1;
    default:
      return 1;
  }
}

FieldTable BoardConfigFields() {
  static const std::vector<RecordField> table = BuildBoardConfig();
  return table;
}

FieldTable DoorInfoFields() {
  static const std::vector<RecordField> table = BuildDoorInfo();
  return table;
}

FieldTable NodeStatusFields() {
  static const std::vector<RecordField> table = BuildNodeStatus();
  return table;
}

const RecordField* FindField(FieldTable table, std::string_view name) {
  // The name must match exactly, case included. The result is null when there is none, so test it
  // before use.
  for (const RecordField& f : table)
    if (f.name == name) return &f;
  return nullptr;
}

IntegerRange RangeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::kU32:
      return {0, std::numeric_limits<std::uint32_t>::max()};
    case FieldKind::kI32:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldKind::kF64:
      // Any whole number passes for a double; beyond 2^53 the conversion in SetField may round it.
      return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    default:
      // Covers the one-byte kinds, a boolean too: SetField stores 2 as 2, not as 1.
      return {0, 255};
  }
}

// Must come before SetField, which throws on the wrong sort of value and narrows numbers silently:
// 256 for a one-byte field would be stored as 0. On true, `why` is left as it was.
bool FieldAccepts(const RecordField& field, const FieldValue& value, std::string& why) {
  if (field.kind == FieldKind::kText) {
    if (!std::holds_alternative<std::string>(value)) {
      why = "expects a text";
      return false;
    }
    const std::size_t length = std::get<std::string>(value).size();
    if (length > field.capacity) {
      why = "holds at most " + std::to_string(field.capacity) + " characters, not " +
            std::to_string(length);
      return false;
    }
    return true;
  }
  if (field.kind == FieldKind::kF64) {
    if (std::holds_alternative<std::string>(value)) {
      why = "expects a number";
      return false;
    }
    return true;
  }
  // A double is refused here even when it is whole, such as 4.0.
  if (!std::holds_alternative<std::int64_t>(value)) {
    why = "expects a whole number";
    return false;
  }
  const std::int64_t n = std::get<std::int64_t>(value);
  const IntegerRange range = RangeOf(field.kind);
  // Compared in 64 bits, so -1 for a 32-bit unsigned field is refused instead of turning into
  // 4294967295.
  if (n < range.min || n > range.max) {
    why = "must lie in " + std::to_string(range.min) + ".." + std::to_string(range.max);
    return false;
  }
  return true;
}

}  // namespace kit
