// The ,telnet line flag: the telnet protocol on the caller's connection. It offers echo
// and suppress-go-ahead, answers the peer's option negotiation (agreeing to binary and
// suppress-go-ahead, refusing everything else, never answering twice for the same state,
// so two ends cannot loop), strips commands and subnegotiations from the input, takes the
// caller's keys as a PC terminal sent them (CR NUL and CR LF are CR, DEL is Backspace:
// CallerKeys), and doubles 255 in the door's output. A subnegotiation that runs past
// kMaxSubnegotiation bytes without its IAC SE is given up: what follows is input again, so
// a peer that never closes one cannot swallow the caller's keys. Answers held for a wire
// that takes nothing keep only the latest per option and side, at most kMaxHeldReplies of
// them, so a peer that asks without reading cannot grow the door's memory. The window
// size is TelnetNaws's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/line/caller_keys.h"
#include "platform/host/line/line_filter.h"
#include "platform/host/line/telnet_naws.h"

namespace host {

namespace telnet {
constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                       kSe = 240;
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
// Bytes between IAC SB and IAC SE: far more than any option a client sends unasked
// (terminal type, window size, speed, display location) needs, and this end agrees to
// none that has subnegotiations at all.
constexpr std::size_t kMaxSubnegotiation = 256;
// Held answers beyond which the oldest is dropped.
constexpr std::size_t kMaxHeldReplies = 64;
}  // namespace telnet

class TelnetFilter : public LineFilter {
 public:
  void Greeting(std::string& to_wire) override;
  void FromWire(std::string_view in, std::string& to_door, std::string& to_wire) override;
  void ToWire(std::string_view in, std::string& out) override;
  void HoldReplies(bool hold) override { hold_ = hold; }
  void TakeReplies(std::string& to_wire) override;
  // The window size (NAWS) is asked for only when the door wants it.
  void AskWindowSize(std::string& to_wire) override { naws_.Ask(to_wire); }
  pc::LineWindow Window() const override { return naws_.Window(); }

  // Whether an option is on at this end (we WILL) and at the peer's (it WILL).
  bool local_option(std::uint8_t option) const { return local_[option]; }
  bool remote_option(std::uint8_t option) const { return remote_[option]; }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  void Data(std::uint8_t b, std::string& to_door);
  bool SubnegotiationTooLong();
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_wire);
  static bool WeOffer(std::uint8_t option);
  static bool WeAccept(std::uint8_t option);
  void Reply(std::uint8_t verb, std::uint8_t option, std::string& to_wire);
  void Hold(std::uint8_t verb, std::uint8_t option);

  struct HeldReply {
    std::uint8_t verb, option;
  };

  State state_ = State::kData;
  CallerKeys keys_;
  TelnetNaws naws_;
  std::uint8_t verb_ = 0;
  std::size_t sub_length_ = 0;  // bytes of the open subnegotiation so far
  std::array<bool, 256> local_{};
  std::array<bool, 256> remote_{};
  bool hold_ = false;
  std::vector<HeldReply> held_;  // oldest first
};

}  // namespace host
