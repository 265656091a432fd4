#include "platform/host/line/telnet_naws.h"

#include "platform/host/line/telnet_filter.h"

namespace host {

using namespace telnet;
using State = pc::LineWindow::State;

void TelnetNaws::Ask(std::string& to_wire) {
  if (asked_) return;
  asked_ = true;
  if (window_.state == State::kUnasked) window_.state = State::kAsked;
  to_wire.push_back(static_cast<char>(kIac));
  to_wire.push_back(static_cast<char>(kDo));
  to_wire.push_back(static_cast<char>(kOption));
}

// Our DO is the request: WILL agrees and gets no answer, WONT refuses it. Once agreed, a
// WONT is answered with DONT, as for any option the far end turns off.
bool TelnetNaws::Negotiate(std::uint8_t verb, std::string& to_wire) {
  if (!asked_ || (verb != kWill && verb != kWont)) return false;
  if (verb == kWill) {
    agreed_ = true;
    return true;
  }
  if (agreed_) {
    to_wire.push_back(static_cast<char>(kIac));
    to_wire.push_back(static_cast<char>(kDont));
    to_wire.push_back(static_cast<char>(kOption));
  }
  agreed_ = false;
  if (window_.state != State::kKnown) window_.state = State::kRefused;
  return true;
}

void TelnetNaws::SubByte(std::uint8_t b) {
  if (sub_length_ < sizeof sub_) sub_[sub_length_] = b;
  ++sub_length_;
}

// A window-size report is the option and four bytes; anything else is not one.
void TelnetNaws::SubEnd() {
  if (sub_length_ != sizeof sub_ || sub_[0] != kOption) return;
  window_.columns = sub_[1] << 8 | sub_[2];
  window_.rows = sub_[3] << 8 | sub_[4];
  window_.state = State::kKnown;
}

}  // namespace host
