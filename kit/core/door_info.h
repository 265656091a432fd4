// KORDOOR.n / QZDOOR.n: the caller record the board writes for the door, 1453 bytes.
#pragma once

#include "kit/core/record.h"

namespace kit {

class DoorInfo : public Record<1453> {
 public:
  static constexpr std::size_t kUserName = 0, kUserLocation = 31, kRealName = 62, kNetName = 93,
                               kPassword = 124, kPhone = 140, kComputer = 171, kAccessGroup = 202,
                               kConference = 206, kPageLength = 210, kRatio = 212, kRatioType = 213,
                               kSecurity = 214, kCalls = 215, kUploads = 227, kDownloads = 231,
                               kBytesUp = 235, kBytesDown = 243, kBytesCounted = 251,
                               kByteAllowance = 255, kMessagesLeft = 259, kMessagesRead = 263,
                               kUploadCps = 267, kDownloadCps = 271, kLastCallDate = 323,
                               kSecondsLeft = 368, kPass384 = 384, kLanguage = 400, kProtocol = 401,
                               kHidden = 403, kSentBy = 405, kFlagF2 = 506, kWho1 = 525,
                               kEnterTime = 675, kConnectSpeed = 684, kBaudText = 691, kFlagS = 754,
                               kSysopAvailable = 755, kStatusBarShown = 756, kCaptureOn = 757,
                               kFlagF = 758, kPageRequest = 760, kGraphicsMode = 761,
                               kLocalOnly = 765, kPass1114 = 1114, kNode = 1118, kPass1119 = 1119;

  text::Str UserName() const { return Str(kUserName, 30); }
  text::Str UserLocation() const { return Str(kUserLocation, 30); }
  text::Str RealName() const { return Str(kRealName, 30); }
  text::Str NetName() const { return Str(kNetName, 30); }
  text::Str Password() const { return Str(kPassword, 15); }
  text::Str Phone() const { return Str(kPhone, 30); }
  text::Str Computer() const { return Str(kComputer, 30); }
  text::Str AccessGroup() const { return Str(kAccessGroup, 3); }
  std::int32_t Conference() const { return I32(kConference); }
  std::uint8_t PageLength() const { return U8(kPageLength); }
  std::uint8_t Ratio() const { return U8(kRatio); }
  std::uint8_t RatioType() const { return U8(kRatioType); }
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
  text::Str LastCallDate() const { return Str(kLastCallDate, 44); }
  std::int32_t SecondsLeft() const { return I32(kSecondsLeft); }
  void SetSecondsLeft(std::int32_t s) { SetI32(kSecondsLeft, s); }
  std::uint8_t Language() const { return U8(kLanguage); }
  std::uint8_t ProtocolNumber() const { return U8(kProtocol); }
  bool Hidden() const { return Bool(kHidden); }
  text::Str SentBy() const { return Str(kSentBy, 99); }
  bool FlagF2() const { return Bool(kFlagF2); }
  bool Who1() const { return Bool(kWho1); }
  text::Str EnterTime() const { return Str(kEnterTime, 8); }
  text::Str ConnectSpeed() const { return Str(kConnectSpeed, 6); }
  text::Str BaudText() const { return Str(kBaudText, 41); }
  bool FlagS() const { return Bool(kFlagS); }
  bool SysopAvailableFlag() const { return Bool(kSysopAvailable); }
  bool StatusBarShown() const { return Bool(kStatusBarShown); }
  bool CaptureOn() const { return Bool(kCaptureOn); }
  bool FlagF() const { return Bool(kFlagF); }
  bool PageRequest() const { return Bool(kPageRequest); }
  text::Str GraphicsMode() const { return Str(kGraphicsMode, 3); }
  bool LocalOnly() const { return Bool(kLocalOnly); }
  std::uint8_t Node() const { return U8(kNode); }
};

}  // namespace kit
