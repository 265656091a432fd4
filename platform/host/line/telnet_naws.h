// The telnet window-size option (NAWS, option 31) at this end: asked for only when the
// door wants the caller's size, so a door that never asks sends what it always sent.
// The far end answers WILL and then, in a subnegotiation, its width and height (two
// bytes each, high byte first), again whenever its window changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/host_line.h"

namespace host {

class TelnetNaws {
 public:
  static constexpr std::uint8_t kOption = 31;

  // IAC DO NAWS, the first time only.
  void Ask(std::string& to_wire);
  // The far end's WILL or WONT (or DO, DONT) for the option. False when the filter's
  // ordinary negotiation answers it: nothing was asked, or the verb is not about the far
  // end's window. `to_wire` takes a reply where one is due.
  bool Negotiate(std::uint8_t verb, std::string& to_wire);
  // A subnegotiation's bytes after IAC SB, with IAC IAC already undone.
  void SubBegin() { sub_length_ = 0; }
  void SubByte(std::uint8_t b);
  void SubEnd();

  pc::LineWindow Window() const { return window_; }

 private:
  pc::LineWindow window_{pc::LineWindow::State::kUnasked};
  bool asked_ = false;
  bool agreed_ = false;
  std::uint8_t sub_[5] = {};
  std::size_t sub_length_ = 0;
};

}  // namespace host
