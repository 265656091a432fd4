// CONFIG.n: the node's board configuration, a 10000-byte record.
#pragma once

#include "kit/core/record.h"

namespace kit {

class BoardConfig : public Record<10000> {
 public:
  // Offsets of the fields the door reads.
  static constexpr std::size_t kBoardName = 0, kSysopName = 31, kLocation = 62, kStringDir = 113,
                               kSystemDir = 174, kConfInfoDir = 601, kCaptureDir = 723,
                               kUartIrq = 845, kUartVector = 846, kUartBase = 850,
                               kDriverKind = 856, kComPort = 857, kPortSpeed = 858, kParity = 862,
                               kDataBits = 863, kStopBits = 864, kHangUpText = 938,
                               kOffHookCommand = 1082, kAlertFlash = 1532, kAlertTone = 1533,
                               kReadQzDoor = 1538, kBarForeground = 1546, kBarBackground = 1547,
                               kBarAlertForeground = 1548, kMonochrome = 1553, kConfOrdinals = 1556,
                               kMacroBase = 2313, kProtocolBase = 4028, kTextDirBase = 4643,
                               kLines25 = 5317, kLines30 = 5318, kLines34 = 5319, kLines43 = 5320,
                               kLines50 = 5321, kLines60 = 5322, kWatchRing = 5330,
                               kStartPage = 5338;
  static constexpr int kMacros = 20;
  // The protocol table runs from entry 1 up to the text directories at 4643+61.
  static constexpr int kProtocols = (kTextDirBase + 61 - kProtocolBase) / 31 - 1;

  text::Str BoardName() const { return Str(kBoardName, 30); }
  text::Str SysopName() const { return Str(kSysopName, 30); }
  text::Str Location() const { return Str(kLocation, 50); }
  text::Str StringDir() const { return Str(kStringDir, 60); }
  text::Str SystemDir() const { return Str(kSystemDir, 255); }
  text::Str ConfInfoDir() const { return Str(kConfInfoDir, 121); }
  text::Str CaptureDir() const { return Str(kCaptureDir, 121); }
  std::uint8_t UartIrq() const { return U8(kUartIrq); }
  text::Str UartVector() const { return Str(kUartVector, 3); }
  text::Str UartBase() const { return Str(kUartBase, 5); }
  std::uint8_t DriverKind() const { return U8(kDriverKind); }
  std::uint8_t ComPort() const { return U8(kComPort); }
  std::int32_t PortSpeed() const { return I32(kPortSpeed); }
  char Parity() const { return static_cast<char>(U8(kParity)); }
  std::uint8_t DataBits() const { return U8(kDataBits); }
  std::uint8_t StopBits() const { return U8(kStopBits); }
  text::Str HangUpText() const { return Str(kHangUpText, 143); }
  text::Str OffHookCommand() const { return Str(kOffHookCommand, 255); }
  bool AlertFlash() const { return Bool(kAlertFlash); }
  bool AlertTone() const { return Bool(kAlertTone); }
  bool ReadQzDoor() const { return Bool(kReadQzDoor); }
  std::uint8_t BarForeground() const { return U8(kBarForeground); }
  std::uint8_t BarBackground() const { return U8(kBarBackground); }
  std::uint8_t BarAlertForeground() const { return U8(kBarAlertForeground); }
  bool Monochrome() const { return Bool(kMonochrome); }
  bool ConfOrdinals() const { return Bool(kConfOrdinals); }
  // Sysop macro k, 1..20.
  text::Str Macro(int k) const { return Str(kMacroBase + 66 * (k - 1), 65); }
  // Transfer protocol n, from 1; empty beyond the table.
  text::Str Protocol(int n) const {
    return n >= 1 && n <= kProtocols ? Str(kProtocolBase + 31 * n, 30) : text::Str();
  }
  // Text directory of language L, 1..5. A language outside the table (a board's mistake)
  // takes language 1's, as the chats do: its offset would hold other fields, or lie past
  // the record.
  text::Str TextDir(int lang) const {
    return Str(kTextDirBase + 61 * (lang >= 1 && lang <= 5 ? lang : 1), 60);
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
