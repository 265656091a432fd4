#include "platform/host/line/telnet_filter.h"

namespace host {

using namespace telnet;

namespace {

void Send(std::string& to_wire, std::uint8_t verb, std::uint8_t option) {
  to_wire.push_back(static_cast<char>(kIac));
  to_wire.push_back(static_cast<char>(verb));
  to_wire.push_back(static_cast<char>(option));
}

// WILL and WONT speak of this end's option, DO and DONT of the peer's.
bool SameSide(std::uint8_t a, std::uint8_t b) {
  return (a == kWill || a == kWont) == (b == kWill || b == kWont);
}

}  // namespace

void TelnetFilter::Reply(std::uint8_t verb, std::uint8_t option, std::string& to_wire) {
  if (hold_)
    Hold(verb, option);
  else
    Send(to_wire, verb, option);
}

// A later answer about the same option and side replaces the one held: the peer needs
// only the last word on it.
void TelnetFilter::Hold(std::uint8_t verb, std::uint8_t option) {
  for (HeldReply& r : held_) {
    if (r.option == option && SameSide(r.verb, verb)) {
      r.verb = verb;
      return;
    }
  }
  if (held_.size() >= kMaxHeldReplies) held_.erase(held_.begin());
  held_.push_back({verb, option});
}

void TelnetFilter::TakeReplies(std::string& to_wire) {
  for (const HeldReply& r : held_) Send(to_wire, r.verb, r.option);
  held_.clear();
}

// Options this end turns on: it echoes, it sends no go-aheads, it sends 8-bit bytes.
bool TelnetFilter::WeOffer(std::uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

// Options the peer may turn on at its end.
bool TelnetFilter::WeAccept(std::uint8_t option) {
  return option == kSuppressGoAhead || option == kBinary;
}

void TelnetFilter::Greeting(std::string& to_wire) {
  for (std::uint8_t option : {kEcho, kSuppressGoAhead}) {
    local_[option] = true;
    Send(to_wire, kWill, option);
  }
}

// A reply goes out only when the state changes, so an answer to our own request (or a
// peer that repeats itself) is not answered again.
void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_wire) {
  if (option == TelnetNaws::kOption) {
    std::string answer;  // the window size's own answer goes out as every answer does
    if (naws_.Negotiate(verb, answer)) {
      remote_[option] = verb == kWill;
      for (std::size_t i = 0; i + 2 < answer.size(); i += 3)
        Reply(static_cast<std::uint8_t>(answer[i + 1]), static_cast<std::uint8_t>(answer[i + 2]),
              to_wire);
      return;
    }
  }
  switch (verb) {
    case kDo:
      if (local_[option]) return;
      if (WeOffer(option)) {
        local_[option] = true;
        Reply(kWill, option, to_wire);
      } else {
        Reply(kWont, option, to_wire);
      }
      return;
    case kDont:
      if (!local_[option]) return;
      local_[option] = false;
      Reply(kWont, option, to_wire);
      return;
    case kWill:
      if (remote_[option]) return;
      if (WeAccept(option)) {
        remote_[option] = true;
        Reply(kDo, option, to_wire);
      } else {
        Reply(kDont, option, to_wire);
      }
      return;
    case kWont:
      if (!remote_[option]) return;
      remote_[option] = false;
      Reply(kDont, option, to_wire);
      return;
  }
}

void TelnetFilter::Data(std::uint8_t b, std::string& to_door) {
  if (b == kIac) {
    state_ = State::kIac;
  } else {
    keys_.Push(b, to_door);
    state_ = State::kData;
  }
}

// Counts one more byte of the open subnegotiation; past the bound it is given up.
bool TelnetFilter::SubnegotiationTooLong() {
  if (++sub_length_ <= kMaxSubnegotiation) return false;
  state_ = State::kData;
  return true;
}

void TelnetFilter::FromWire(std::string_view in, std::string& to_door, std::string& to_wire) {
  for (char c : in) {
    auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kData:
        Data(b, to_door);
        continue;
      case State::kIac:
        if (b == kIac) {
          keys_.Push(b, to_door);
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
          sub_length_ = 0;
          naws_.SubBegin();
        } else {
          state_ = State::kData;  // NOP, GA, AYT, BRK, IP, ...: stripped
        }
        continue;
      case State::kOption:
        Negotiate(verb_, b, to_wire);
        state_ = State::kData;
        continue;
      case State::kSub:
        if (SubnegotiationTooLong())
          Data(b, to_door);
        else if (b == kIac)
          state_ = State::kSubIac;
        else
          naws_.SubByte(b);
        continue;
      case State::kSubIac:
        if (b == kSe) {
          state_ = State::kData;
          naws_.SubEnd();
        } else if (SubnegotiationTooLong()) {
          Data(b, to_door);
        } else {
          if (b == kIac) naws_.SubByte(b);  // IAC IAC: a 255 inside
          state_ = State::kSub;
        }
        continue;
    }
  }
}

void TelnetFilter::ToWire(std::string_view in, std::string& out) {
  for (char c : in) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) out.push_back(c);
  }
}

}  // namespace host
