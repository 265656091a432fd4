// CONFIG.n: the node's board configuration, a 10000-byte record.
#pragma once

#include "kit/core/record.h"

namespace kit {

// The values of driver_kind: the resident FOSSIL driver (interrupt 14h) or the kit's own
// UART driver. Any other value drives no line.
inline constexpr std::uint8_t kFossilDriverKind = 1;
// Stored as is in the byte at offset 856, so the number belongs to the record's format and cannot
// be changed here alone.
inline constexpr std::uint8_t kUartDriverKind = 2;

// The getters hand the constexpr descriptors to the Record accessors, so each offset is written in
// one place, and a writer can use the same descriptor, as SetStr with kTextDir.At(1) does. Offsets
// are fixed positions in the board's record: a new field must take bytes of its own and never
// shift the others.
class BoardConfig : public Record<10000> {
 public:
  // Every named field, declared once: its name in board descriptions, offset, kind and
  // capacity.
  static constexpr Field kBoardName = TextField("board_name", 0, 30);
  // A text field takes one byte more than its capacity, for the length: board_name fills bytes 0
  // to 30, so this one starts at 31 and ends at 61.
  static constexpr Field kSysopName = TextField("sysop_name", 31, 30);
  static constexpr Field kLocation = TextField("location", 62, 50);
  // ConferenceName and ConferencePath look for CONFCFG.n in this directory.
  static constexpr Field kStringDir = TextField("string_dir", 113, 60);
  // 255 is the most a length byte can count. The field ends at 174 + 256 = 430, and the next named
  // one starts only at 601.
  static constexpr Field kSystemDir = TextField("system_dir", 174, 255);
  // ConferenceOrdinal opens the access group's .NFO list here.
  static constexpr Field kConfInfoDir = TextField("conf_info_dir", 601, 121);
  static constexpr Field kCaptureDir = TextField("capture_dir", 723, 121);
  static constexpr Field kUartIrq = NumField("uart_irq", 845, FieldKind::kU8);
  // Kept as text, like uart_base, so a user of either must convert it before treating it as a
  // number.
  static constexpr Field kUartVector = TextField("uart_vector", 846, 3);
  static constexpr Field kUartBase = TextField("uart_base", 850, 5);
  // Together with port_speed this picks the ComDriver row when the port opens. A value other than
  // 1 or 2 gets kNoComDriver, whose queries answer false.
  static constexpr Field kDriverKind = NumField("driver_kind", 856, FieldKind::kU8);
  static constexpr Field kComPort = NumField("com_port", 857, FieldKind::kU8);
  // Four bytes, 858 to 861, since a rate such as 115200 does not fit in 16 bits. Speed 0 means a
  // local node, which has no line whatever driver_kind holds.
  static constexpr Field kPortSpeed = NumField("port_speed", 858, FieldKind::kI32);
  static constexpr Field kParity = NumField("parity", 862, FieldKind::kChar);
  static constexpr Field kDataBits = NumField("data_bits", 863, FieldKind::kU8);
  static constexpr Field kStopBits = NumField("stop_bits", 864, FieldKind::kU8);
  static constexpr Field kHangUpText = TextField("hangup_text", 938, 143);
  static constexpr Field kOffHookCommand = TextField("offhook_command", 1082, 255);
  static constexpr Field kAlertFlash = NumField("alert_flash", 1532, FieldKind::kBool);
  static constexpr Field kAlertTone = NumField("alert_tone", 1533, FieldKind::kBool);
  static constexpr Field kReadQzDoor = NumField("read_qzdoor", 1538, FieldKind::kBool);
  static constexpr Field kBarForeground = NumField("bar_foreground", 1546, FieldKind::kU8);
  static constexpr Field kBarBackground = NumField("bar_background", 1547, FieldKind::kU8);
  static constexpr Field kBarAlertForeground =
      NumField("bar_alert_foreground", 1548, FieldKind::kU8);
  static constexpr Field kMonochrome = NumField("monochrome", 1553, FieldKind::kBool);
  // When set, @CONFNUM@ shows the conference's position in the access group's list instead of its
  // number.
  static constexpr Field kConfOrdinals = NumField("conf_ordinals", 1556, FieldKind::kBool);
  // This flag and the five after it are separate bytes, 5317 to 5322; nothing in the record stops
  // two from being set together.
  static constexpr Field kLines25 = NumField("lines_25", 5317, FieldKind::kBool);
  static constexpr Field kLines30 = NumField("lines_30", 5318, FieldKind::kBool);
  static constexpr Field kLines34 = NumField("lines_34", 5319, FieldKind::kBool);
  static constexpr Field kLines43 = NumField("lines_43", 5320, FieldKind::kBool);
  static constexpr Field kLines50 = NumField("lines_50", 5321, FieldKind::kBool);
  static constexpr Field kLines60 = NumField("lines_60", 5322, FieldKind::kBool);
  static constexpr Field kWatchRing = NumField("watch_ring", 5330, FieldKind::kBool);
  static constexpr Field kStartPage = NumField("start_page", 5338, FieldKind::kU8);
  static constexpr int kMacros = 20;
  static constexpr int kProtocols = 20;
  // The stride of 66 is 65 characters and the length byte. Macro() passes k on unchecked, so its
  // caller must keep to 1..20.
  static constexpr FieldSeries kMacro{"macro", 2313, 66, kMacros, 65};
  static constexpr FieldSeries kProtocol{"protocol", 4059, 31, kProtocols, 30};
  // Five entries of 61 bytes take 305, which ends well before lines_25 at 5317.
  static constexpr FieldSeries kTextDir{"text_dir", 4704, 61, 5, 60};
  // The protocol table runs from entry 1 up to the text directories.
  static_assert(kProtocol.At(kProtocols).offset + kProtocol.stride <= kTextDir.At(1).offset);

  text::Str BoardName() const { return Str(kBoardName); }
  text::Str SysopName() const { return Str(kSysopName); }
  text::Str Location() const { return Str(kLocation); }
  text::Str StringDir() const { return Str(kStringDir); }
  text::Str SystemDir() const { return Str(kSystemDir); }
  text::Str ConfInfoDir() const { return Str(kConfInfoDir); }
  text::Str CaptureDir() const { return Str(kCaptureDir); }
  std::uint8_t UartIrq() const { return U8(kUartIrq); }
  text::Str UartVector() const { return Str(kUartVector); }
  text::Str UartBase() const { return Str(kUartBase); }
  std::uint8_t DriverKind() const { return U8(kDriverKind); }
  std::uint8_t ComPort() const { return U8(kComPort); }
  std::int32_t PortSpeed() const { return I32(kPortSpeed); }
  // The byte is a character, not a count, so it is read as U8 and cast.
  char Parity() const { return static_cast<char>(U8(kParity)); }
  std::uint8_t DataBits() const { return U8(kDataBits); }
  std::uint8_t StopBits() const { return U8(kStopBits); }
  text::Str HangUpText() const { return Str(kHangUpText); }
  text::Str OffHookCommand() const { return Str(kOffHookCommand); }
  bool AlertFlash() const { return Bool(kAlertFlash); }
  bool AlertTone() const { return Bool(kAlertTone); }
  bool ReadQzDoor() const { return Bool(kReadQzDoor); }
  std::uint8_t BarForeground() const { return U8(kBarForeground); }
  std::uint8_t BarBackground() const { return U8(kBarBackground); }
  std::uint8_t BarAlertForeground() const { return U8(kBarAlertForeground); }
  bool Monochrome() const { return Bool(kMonochrome); }
  bool ConfOrdinals() const { return Bool(kConfOrdinals); }
  // Sysop macro k, 1..20.
  text::Str Macro(int k) const { return Str(kMacro.At(k)); }
  // Transfer protocol n, from 1; empty beyond the table.
  text::Str Protocol(int n) const {
    // The range is tested before At() works out an offset: 0 or 21 would otherwise read bytes
    // outside the table as a name.
    return n >= 1 && n <= kProtocols ? Str(kProtocol.At(n)) : text::Str();
  }
  // Text directory of language L, 1..5. A language outside the table (a board's mistake)
  // takes language 1's, as the chats do: its offset would hold other fields, or lie past
  // the record.
  text::Str TextDir(int lang) const {
    // The limit comes from the descriptor, so it follows a change of the table's size; 0 and 6
    // both end up at entry 1.
    return Str(kTextDir.At(lang >= 1 && lang <= kTextDir.count ? lang : 1));
  }
  bool Lines25() const { return Bool(kLines25); }
  bool Lines30() const { return Bool(kLines30); }
  bool Lines34() const { return Bool(kLines34); }
  bool Lines43() const { return Bool(kLines43); }
  bool Lines50() const { return Bool(kLines50); }
  bool Lines60() const { return Bool(kLines60); }
  bool WatchRing() const { return Bool(kWatchRing); }
  std::uint8_t StartPage() const { return U8(kStartPage); }
};

}  // namespace kit
