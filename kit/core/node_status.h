// NODE.n: what the node is doing, as the door tells the board, 106 bytes.
#pragma once

#include "kit/core/record.h"

namespace kit {

// The status byte's values the door writes: what the node is doing.
struct NodeActivity {
  static constexpr std::uint8_t kDoorClosed = 0;    // the closing path ended the call
  static constexpr std::uint8_t kPagerEnded = 6;    // the pager ended normally
  static constexpr std::uint8_t kSysopChat = 17;    // in a chat with the sysop
  static constexpr std::uint8_t kPagingSysop = 29;  // the caller is paging the sysop
};

class NodeStatus : public Record<106> {
 public:
  static constexpr std::size_t kUserName = 0, kUserLocation = 31, kPass62 = 62, kPortSpeed = 66,
                               kWho1 = 70, kStatus = 71, kText = 72, kSecondsLeft = 93,
                               kPass97 = 97, kConference = 101, kPass105 = 105;
  std::uint8_t Status() const { return U8(kStatus); }
  std::int32_t SecondsLeft() const { return I32(kSecondsLeft); }
};

}  // namespace kit
