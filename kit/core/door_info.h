// KORDOOR.n / QZDOOR.n: the caller record the board writes for the door, 1453 bytes.
#pragma once

#include "kit/core/record.h"

namespace kit {

// Gives typed access by name to fixed places in a flat byte record. The constants say where a
// field lies and how it is stored, and the accessors hand them to the base class's getters, so
// each offset is written once. The named fields do not fill the record: there are gaps between
// them that have no name here. Another program writes the same layout, so a new field must take
// unnamed bytes and leave the existing offsets where they are. The time left is the one value with
// a setter here; the other accessors only read.
class DoorInfo : public Record<1453> {
 public:
  // Every named field, declared once: its name in board descriptions, offset, kind and
  // capacity.
  static constexpr Field kUserName = TextField("user_name", 0, 30);
  // A text field takes one byte more than its capacity. The name before it starts at 0 and holds
  // 30 characters, so it covers bytes 0 to 30 and this field starts at 31; the next one starts at
  // 31 + 31 = 62.
  static constexpr Field kUserLocation = TextField("user_location", 31, 30);
  static constexpr Field kRealName = TextField("real_name", 62, 30);
  static constexpr Field kNetName = TextField("net_name", 93, 30);
  static constexpr Field kPassword = TextField("password", 124, 15);
  static constexpr Field kPhone = TextField("phone", 140, 30);
  static constexpr Field kComputer = TextField("computer", 171, 30);
  static constexpr Field kAccessGroup = TextField("access_group", 202, 3);
  // The text before it ends at 202 + 1 + 3 = 206, and the number follows at once although 206 is
  // no multiple of four. Fields are packed without alignment, so an ordinary struct with these
  // members would not have this layout.
  static constexpr Field kConference = NumField("conference", 206, FieldKind::kI32);
  static constexpr Field kPageLength = NumField("page_length", 210, FieldKind::kU8);
  static constexpr Field kRatio = NumField("ratio", 212, FieldKind::kU8);
  static constexpr Field kRatioType = NumField("ratio_type", 213, FieldKind::kU8);
  static constexpr Field kSecurity = NumField("security", 214, FieldKind::kU8);
  // Covers bytes 215 to 218. The next named field starts at 227, so bytes 219 to 226 are a gap and
  // must stay counted in the later offsets.
  static constexpr Field kCalls = NumField("calls", 215, FieldKind::kI32);
  static constexpr Field kUploads = NumField("uploads", 227, FieldKind::kI32);
  static constexpr Field kDownloads = NumField("downloads", 231, FieldKind::kI32);
  // A floating-point number of eight bytes: 235 + 8 = 243 for the next one, and 243 + 8 = 251 for
  // the whole number after that.
  static constexpr Field kBytesUp = NumField("bytes_up", 235, FieldKind::kF64);
  static constexpr Field kBytesDown = NumField("bytes_down", 243, FieldKind::kF64);
  static constexpr Field kBytesCounted = NumField("bytes_counted", 251, FieldKind::kI32);
  static constexpr Field kByteAllowance = NumField("byte_allowance", 255, FieldKind::kI32);
  static constexpr Field kMessagesLeft = NumField("messages_left", 259, FieldKind::kI32);
  static constexpr Field kMessagesRead = NumField("messages_read", 263, FieldKind::kI32);
  static constexpr Field kUploadCps = NumField("upload_cps", 267, FieldKind::kI32);
  static constexpr Field kDownloadCps = NumField("download_cps", 271, FieldKind::kI32);
  // With its extra byte this text covers 45 bytes, 323 to 367, which puts the seconds directly
  // behind it at 368.
  static constexpr Field kLastCallDate = TextField("last_call_date", 323, 44);
  static constexpr Field kSecondsLeft = NumField("seconds_left", 368, FieldKind::kI32);
  static constexpr Field kPass384 = NumField("pass_384", 384, FieldKind::kU32);
  static constexpr Field kLanguage = NumField("language", 400, FieldKind::kU8);
  static constexpr Field kProtocol = NumField("protocol", 401, FieldKind::kU8);
  static constexpr Field kHidden = NumField("hidden", 403, FieldKind::kBool);
  // The longest text of the record: 405 + 1 + 99 = 505. Byte 505 itself has no name, and the next
  // flag is at 506.
  static constexpr Field kSentBy = TextField("sent_by", 405, 99);
  static constexpr Field kFlagF2 = NumField("flag_f2", 506, FieldKind::kBool);
  static constexpr Field kWho1 = NumField("who1", 525, FieldKind::kBool);
  // Three texts stand back to back from here: 675 + 9 = 684, then 684 + 7 = 691. Changing one
  // capacity would make it overlap its neighbour or leave a hole.
  static constexpr Field kEnterTime = TextField("enter_time", 675, 8);
  static constexpr Field kConnectSpeed = TextField("connect_speed", 684, 6);
  static constexpr Field kBaudText = TextField("baud_text", 691, 41);
  static constexpr Field kFlagS = NumField("flag_s", 754, FieldKind::kBool);
  // Flags take one byte each, so those from 754 to 758 are neighbours. Byte 759 is skipped before
  // the flag at 760.
  static constexpr Field kSysopAvailable = NumField("sysop_available", 755, FieldKind::kBool);
  static constexpr Field kStatusBarShown = NumField("status_bar_shown", 756, FieldKind::kBool);
  static constexpr Field kCaptureOn = NumField("capture_on", 757, FieldKind::kBool);
  static constexpr Field kFlagF = NumField("flag_f", 758, FieldKind::kBool);
  static constexpr Field kPageRequest = NumField("page_request", 760, FieldKind::kBool);
  static constexpr Field kGraphicsMode = TextField("graphics_mode", 761, 3);
  static constexpr Field kLocalOnly = NumField("local_only", 765, FieldKind::kBool);
  static constexpr Field kPass1114 = NumField("pass_1114", 1114, FieldKind::kU32);
  // One byte, directly after the four bytes at 1114. The node numbers a drop file may give, 1 to
  // 225, fit in it.
  static constexpr Field kNode = NumField("node", 1118, FieldKind::kU8);
  static constexpr Field kPass1119 = NumField("pass_1119", 1119, FieldKind::kU8);

  // The getter used in an accessor has to fit the kind its field was declared with, here text.
  // When a field's kind changes, its accessor's getter and return type change with it.
  text::Str UserName() const { return Str(kUserName); }
  text::Str UserLocation() const { return Str(kUserLocation); }
  text::Str RealName() const { return Str(kRealName); }
  text::Str NetName() const { return Str(kNetName); }
  text::Str Password() const { return Str(kPassword); }
  text::Str Phone() const { return Str(kPhone); }
  text::Str Computer() const { return Str(kComputer); }
  text::Str AccessGroup() const { return Str(kAccessGroup); }
  std::int32_t Conference() const { return I32(kConference); }
  std::uint8_t PageLength() const { return U8(kPageLength); }
  std::uint8_t Ratio() const { return U8(kRatio); }
  std::uint8_t RatioType() const { return U8(kRatioType); }
  // One byte, so 255 is the highest level. The drop file reader holds larger levels at the same
  // limit.
  std::uint8_t Security() const { return U8(kSecurity); }
  std::int32_t Calls() const { return I32(kCalls); }
  std::int32_t Uploads() const { return I32(kUploads); }
  std::int32_t Downloads() const { return I32(kDownloads); }
  double BytesUp() const { return F64(kBytesUp); }
  double BytesDown() const { return F64(kBytesDown); }
  std::int32_t BytesCounted() const { return I32(kBytesCounted); }
  std::int32_t ByteAllowance() const { return I32(kByteAllowance); }
  std::int32_t MessagesLeft() const { return I32(kMessagesLeft); }
  std::int32_t MessagesRead() const { return I32(kMessagesRead); }
  std::int32_t UploadCps() const { return I32(kUploadCps); }
  std::int32_t DownloadCps() const { return I32(kDownloadCps); }
  text::Str LastCallDate() const { return Str(kLastCallDate); }
  std::int32_t SecondsLeft() const { return I32(kSecondsLeft); }
  // Writes through the same field constant that SecondsLeft reads, so a later read sees the new
  // value. The number is signed and counts seconds, not minutes.
  void SetSecondsLeft(std::int32_t s) { SetI32(kSecondsLeft, s); }
  std::uint8_t Language() const { return U8(kLanguage); }
  std::uint8_t ProtocolNumber() const { return U8(kProtocol); }
  bool Hidden() const { return Bool(kHidden); }
  text::Str SentBy() const { return Str(kSentBy); }
  bool FlagF2() const { return Bool(kFlagF2); }
  bool Who1() const { return Bool(kWho1); }
  text::Str EnterTime() const { return Str(kEnterTime); }
  text::Str ConnectSpeed() const { return Str(kConnectSpeed); }
  text::Str BaudText() const { return Str(kBaudText); }
  bool FlagS() const { return Bool(kFlagS); }
  bool SysopAvailableFlag() const { return Bool(kSysopAvailable); }
  bool StatusBarShown() const { return Bool(kStatusBarShown); }
  bool CaptureOn() const { return Bool(kCaptureOn); }
  bool FlagF() const { return Bool(kFlagF); }
  bool PageRequest() const { return Bool(kPageRequest); }
  text::Str GraphicsMode() const { return Str(kGraphicsMode); }
  bool LocalOnly() const { return Bool(kLocalOnly); }
  std::uint8_t Node() const { return U8(kNode); }
};

}  // namespace kit
