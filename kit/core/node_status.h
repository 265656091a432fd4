// NODE.n: what the node is doing, as the door tells the board, 106 bytes.
#pragma once

#include "kit/core/record.h"

namespace kit {

class NodeStatus : public Record<106> {
 public:
  static constexpr std::size_t kUserName = 0, kUserLocation = 31, kPass62 = 62, kPortSpeed = 66,
                               kWho1 = 70, kStatus = 71, kText = 72, kSecondsLeft = 93,
                               kPass97 = 97, kConference = 101, kPass105 = 105;
  // The status codes the door writes.
  static constexpr std::uint8_t kPagingSysop = 29, kInSysopChat = 17, kEndedNormally = 6,
                                kCallClosed = 0;
  std::uint8_t Status() const { return U8(kStatus); }
  std::int32_t SecondsLeft() const { return I32(kSecondsLeft); }
};

}  // namespace kit
