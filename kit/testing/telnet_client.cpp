/*
 * Plays the caller's telnet client: it splits the door's byte stream into text for the terminal
 * and protocol commands, and appends the replies to the bytes bound for the door. The parser state
 * and the last verb are kept between calls, so a command may arrive cut across two chunks. Window
 * size reports start once the door has asked for them, and a later resize then sends a new one.
 */
#include "kit/testing/telnet_client.h"

#include "platform/host/line/telnet_filter.h"
#include "platform/host/line/telnet_naws.h"

namespace kit::testing {
namespace {

using namespace host::telnet;
constexpr std::uint8_t kNaws = host::TelnetNaws::kOption;

std::string Command(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

// A size byte inside a subnegotiation: 255 is doubled.
void PutSizeByte(std::string& out, int b) {
  out.push_back(static_cast<char>(b));
  if (b == kIac) out.push_back(static_cast<char>(b));
}

}  // namespace

void TelnetClient::FromDoor(std::string_view in, std::string& to_terminal, std::string& to_door) {
  for (char c : in) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (b == kIac)
          state_ = State::kIac;
        else
          to_terminal.push_back(c);
        break;
      case State::kIac:
        state_ = State::kData;
        // A doubled 255 is one data byte; a command that is neither a negotiation nor a
        // subnegotiation is dropped after its two bytes.
        if (b == kIac) to_terminal.push_back(c);
        if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        }
        if (b == kSb) state_ = State::kSub;
        break;
      case State::kOption:
        Negotiate(verb_, b, to_door);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        state_ = b == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

void TelnetClient::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_door) {
  if (verb == kDo && option == kNaws) {
    // A repeated request gets no second WILL, only the size again, so the agreement is not
    // announced twice.
    if (!naws_on_) to_door += Command(kWill, kNaws);
    naws_on_ = true;
    return ReportSize(to_door);
  }
  if (verb == kDo) {
    to_door += Command(kWont, option);
  } else if (verb == kDont && option == kNaws) {
    naws_on_ = false;
  } else if (verb == kWill) {
    const bool take = option == kEcho || option == kSuppressGoAhead;
    to_door += Command(take ? kDo : kDont, option);
  }
}

void TelnetClient::ReportSize(std::string& to_door) const {
  to_door += {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kNaws)};
  for (int v : {columns_, rows_}) {
    // High byte first: 300 columns go out as 1, 44, and 255 as 0, 255, 255 because of the
    // doubling.
    PutSizeByte(to_door, (v >> 8) & 0xFF);
    PutSizeByte(to_door, v & 0xFF);
  }
  to_door += {static_cast<char>(kIac), static_cast<char>(kSe)};
}

void TelnetClient::Resize(int columns, int rows, std::string& to_door) {
  columns_ = columns;
  rows_ = rows;
  if (naws_on_) ReportSize(to_door);
}

std::string TelnetClient::Escape(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) out.push_back(c);
  }
  return out;
}

}  // namespace kit::testing
