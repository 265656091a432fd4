// The ,utf8 line flag: the door's code page 437 output goes out as UTF-8 and the caller's
// UTF-8 comes in as code page 437. Control bytes and ASCII pass unchanged both ways, so
// ANSI sequences, CR, LF and BS keep their meaning.
#pragma once

#include <cstdint>

#include "platform/host/line_filter.h"

namespace host {

class Utf8Filter : public LineFilter {
 public:
  // What the door gets for a character the PC set does not have, or a malformed sequence.
  static constexpr char kUnknown = '?';

  void FromWire(std::string_view in, std::string& to_door, std::string& to_wire) override;
  void ToWire(std::string_view in, std::string& out) override;

 private:
  void Finish(std::string& to_door);

  char32_t code_point_ = 0;
  int pending_ = 0;  // continuation bytes still expected
  int length_ = 0;   // bytes of the sequence being read
};

}  // namespace host
