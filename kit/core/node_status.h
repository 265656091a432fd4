// NODE.n: what the node is doing, as the door tells the board, 106 bytes.
#pragma once

#include "kit/core/record.h"

namespace kit {

class NodeStatus : public Record<106> {
 public:
  // Every named field, declared once: its name in board descriptions, offset, kind and
  // capacity.
  static constexpr Field kUserName = TextField("user_name", 0, 30);
  static constexpr Field kUserLocation = TextField("user_location", 31, 30);
  static constexpr Field kPass62 = NumField("pass_62", 62, FieldKind::kU32);
  static constexpr Field kPortSpeed = NumField("port_speed", 66, FieldKind::kI32);
  static constexpr Field kWho1 = NumField("who1", 70, FieldKind::kU8);
  static constexpr Field kStatus = NumField("status", 71, FieldKind::kU8);
  static constexpr Field kText = TextField("text", 72, 20);
  static constexpr Field kSecondsLeft = NumField("seconds_left", 93, FieldKind::kI32);
  static constexpr Field kPass97 = NumField("pass_97", 97, FieldKind::kU32);
  static constexpr Field kConference = NumField("conference", 101, FieldKind::kI32);
  static constexpr Field kPass105 = NumField("pass_105", 105, FieldKind::kU8);
  // The status codes the door writes.
  static constexpr std::uint8_t kPagingSysop = 29, kInSysopChat = 17, kEndedNormally = 6,
                                kCallClosed = 0;
  std::uint8_t Status() const { return U8(kStatus); }
  std::int32_t SecondsLeft() const { return I32(kSecondsLeft); }
};

}  // namespace kit
