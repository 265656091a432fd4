// The caller's telnet client in a scripted call: what the door's telnet end sends is
// split into the data for the caller's terminal and the client's answers. It agrees to
// the window-size option (NAWS) and reports its size, then again on a resize; it takes
// the door's echo and suppress-go-ahead, refuses every other option, and passes
// subnegotiations by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::testing {

class TelnetClient {
 public:
  TelnetClient(int columns, int rows) : columns_(columns), rows_(rows) {}

  // Bytes from the door's end: the data goes to `to_terminal`, answers to `to_door`. A
  // command split across two calls resumes.
  void FromDoor(std::string_view in, std::string& to_terminal, std::string& to_door);
  // The window changed: the new size is reported when the option is on.
  void Resize(int columns, int rows, std::string& to_door);
  // What the caller types, 255 doubled.
  static std::string Escape(std::string_view typed);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_door);
  void ReportSize(std::string& to_door) const;

  int columns_;
  int rows_;
  bool naws_on_ = false;
  State state_ = State::kData;
  std::uint8_t verb_ = 0;
};

}  // namespace kit::testing
