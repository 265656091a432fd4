#include "kit/core/record_fields.h"

#include <limits>
#include <vector>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/node_status.h"

namespace kit {
namespace {

RecordField Text(std::string name, std::size_t at, std::size_t cap) {
  return {std::move(name), at, FieldKind::kText, cap};
}
RecordField Num(std::string name, std::size_t at, FieldKind kind) {
  return {std::move(name), at, kind, 0};
}

// Fields repeated at a fixed stride: name_1 .. name_count.
void AddSeries(std::vector<RecordField>& t, const std::string& name, std::size_t first,
               std::size_t stride, int count, std::size_t cap) {
  for (int k = 1; k <= count; ++k)
    t.push_back(Text(name + "_" + std::to_string(k), first + stride * (k - 1), cap));
}

std::vector<RecordField> BuildBoardConfig() {
  using C = BoardConfig;
  using K = FieldKind;
  std::vector<RecordField> t = {
      Text("board_name", C::kBoardName, 30),
      Text("sysop_name", C::kSysopName, 30),
      Text("location", C::kLocation, 50),
      Text("string_dir", C::kStringDir, 60),
      Text("system_dir", C::kSystemDir, 255),
      Text("conf_info_dir", C::kConfInfoDir, 121),
      Text("capture_dir", C::kCaptureDir, 121),
      Num("uart_irq", C::kUartIrq, K::kU8),
      Text("uart_vector", C::kUartVector, 3),
      Text("uart_base", C::kUartBase, 5),
      Num("driver_kind", C::kDriverKind, K::kU8),
      Num("com_port", C::kComPort, K::kU8),
      Num("port_speed", C::kPortSpeed, K::kI32),
      Num("parity", C::kParity, K::kChar),
      Num("data_bits", C::kDataBits, K::kU8),
      Num("stop_bits", C::kStopBits, K::kU8),
      Text("hangup_text", C::kHangUpText, 143),
      Text("offhook_command", C::kOffHookCommand, 255),
      Num("alert_flash", C::kAlertFlash, K::kBool),
      Num("alert_tone", C::kAlertTone, K::kBool),
      Num("read_qzdoor", C::kReadQzDoor, K::kBool),
      Num("bar_foreground", C::kBarForeground, K::kU8),
      Num("bar_background", C::kBarBackground, K::kU8),
      Num("bar_alert_foreground", C::kBarAlertForeground, K::kU8),
      Num("monochrome", C::kMonochrome, K::kBool),
      Num("conf_ordinals", C::kConfOrdinals, K::kBool),
  };
  AddSeries(t, "macro", C::kMacroBase, 66, C::kMacros, 65);
  AddSeries(t, "protocol", C::kProtocolBase + 31, 31, C::kProtocols, 30);
  AddSeries(t, "text_dir", C::kTextDirBase + 61, 61, 5, 60);
  const std::vector<RecordField> tail = {
      Num("lines_25", C::kLines25, K::kBool),     Num("lines_30", C::kLines30, K::kBool),
      Num("lines_34", C::kLines34, K::kBool),     Num("lines_43", C::kLines43, K::kBool),
      Num("lines_50", C::kLines50, K::kBool),     Num("lines_60", C::kLines60, K::kBool),
      Num("watch_ring", C::kWatchRing, K::kBool), Num("start_page", C::kStartPage, K::kU8),
  };
  t.insert(t.end(), tail.begin(), tail.end());
  return t;
}

std::vector<RecordField> BuildDoorInfo() {
  using D = DoorInfo;
  using K = FieldKind;
  return {
      Text("user_name", D::kUserName, 30),
      Text("user_location", D::kUserLocation, 30),
      Text("real_name", D::kRealName, 30),
      Text("net_name", D::kNetName, 30),
      Text("password", D::kPassword, 15),
      Text("phone", D::kPhone, 30),
      Text("computer", D::kComputer, 30),
      Text("access_group", D::kAccessGroup, 3),
      Num("conference", D::kConference, K::kI32),
      Num("page_length", D::kPageLength, K::kU8),
      Num("ratio", D::kRatio, K::kU8),
      Num("ratio_type", D::kRatioType, K::kU8),
      Num("security", D::kSecurity, K::kU8),
      Num("calls", D::kCalls, K::kI32),
      Num("uploads", D::kUploads, K::kI32),
      Num("downloads", D::kDownloads, K::kI32),
      Num("bytes_up", D::kBytesUp, K::kF64),
      Num("bytes_down", D::kBytesDown, K::kF64),
      Num("bytes_counted", D::kBytesCounted, K::kI32),
      Num("byte_allowance", D::kByteAllowance, K::kI32),
      Num("messages_left", D::kMessagesLeft, K::kI32),
      Num("messages_read", D::kMessagesRead, K::kI32),
      Num("upload_cps", D::kUploadCps, K::kI32),
      Num("download_cps", D::kDownloadCps, K::kI32),
      Text("last_call_date", D::kLastCallDate, 44),
      Num("seconds_left", D::kSecondsLeft, K::kI32),
      Num("pass_384", D::kPass384, K::kU32),
      Num("language", D::kLanguage, K::kU8),
      Num("protocol", D::kProtocol, K::kU8),
      Num("hidden", D::kHidden, K::kBool),
      Text("sent_by", D::kSentBy, 99),
      Num("flag_f2", D::kFlagF2, K::kBool),
      Num("who1", D::kWho1, K::kBool),
      Text("enter_time", D::kEnterTime, 8),
      Text("connect_speed", D::kConnectSpeed, 6),
      Text("baud_text", D::kBaudText, 41),
      Num("flag_s", D::kFlagS, K::kBool),
      Num("sysop_available", D::kSysopAvailable, K::kBool),
      Num("status_bar_shown", D::kStatusBarShown, K::kBool),
      Num("capture_on", D::kCaptureOn, K::kBool),
      Num("flag_f", D::kFlagF, K::kBool),
      Num("page_request", D::kPageRequest, K::kBool),
      Text("graphics_mode", D::kGraphicsMode, 3),
      Num("local_only", D::kLocalOnly, K::kBool),
      Num("pass_1114", D::kPass1114, K::kU32),
      Num("node", D::kNode, K::kU8),
      Num("pass_1119", D::kPass1119, K::kU8),
  };
}

std::vector<RecordField> BuildNodeStatus() {
  using S = NodeStatus;
  using K = FieldKind;
  return {
      Text("user_name", S::kUserName, 30),  Text("user_location", S::kUserLocation, 30),
      Num("pass_62", S::kPass62, K::kU32),  Num("port_speed", S::kPortSpeed, K::kI32),
      Num("who1", S::kWho1, K::kU8),        Num("status", S::kStatus, K::kU8),
      Text("text", S::kText, 20),           Num("seconds_left", S::kSecondsLeft, K::kI32),
      Num("pass_97", S::kPass97, K::kU32),  Num("conference", S::kConference, K::kI32),
      Num("pass_105", S::kPass105, K::kU8),
  };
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
      return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    default:
      return {0, 255};
  }
}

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
  if (!std::holds_alternative<std::int64_t>(value)) {
    why = "expects a whole number";
    return false;
  }
  const std::int64_t n = std::get<std::int64_t>(value);
  const IntegerRange range = RangeOf(field.kind);
  if (n < range.min || n > range.max) {
    why = "must lie in " + std::to_string(range.min) + ".." + std::to_string(range.max);
    return false;
  }
  return true;
}

}  // namespace kit
