// One serial driver's calls, as the serial facade (kit/comm/comm.h) makes them. The facade
// picks a row once, when the port opens, from the configured speed and driver kind; the
// rows of the FOSSIL and the UART driver are in kit/comm/comm.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/pstring.h"

namespace kit {

struct DoorRun;

struct ComDriver {
  void (*check)(DoorRun& run);  // the driver is there, or the program ends (ComCheckDriver)
  void (*open)(DoorRun& run);   // the line as configured (ComOpen)
  void (*close)(DoorRun& run);
  bool (*char_ready)(DoorRun& run);
  std::uint8_t (*read_char)(DoorRun& run);
  bool (*carrier)(DoorRun& run);
  bool (*ringing)(DoorRun& run);
  // Any number of bytes, as the text's pieces of at most 255 would each go.
  void (*send_text)(DoorRun& run, std::string_view bytes);
  void (*send_line)(DoorRun& run, const text::Str& s);
  std::string_view line_end;  // what send_line sends after the text
  void (*flush_input)(DoorRun& run);
  void (*hang_up)(DoorRun& run);
};

// No line: a local node (speed 0), an unknown driver kind, a port the machine has no card
// for, or a port not opened yet. Every operation does nothing; every query answers false.
inline constexpr ComDriver kNoComDriver = {
    .check = [](DoorRun&) {},
    .open = [](DoorRun&) {},
    .close = [](DoorRun&) {},
    .char_ready = [](DoorRun&) { return false; },
    .read_char = [](DoorRun&) -> std::uint8_t { return 0; },
    .carrier = [](DoorRun&) { return false; },
    .ringing = [](DoorRun&) { return false; },
    .send_text = [](DoorRun&, std::string_view) {},
    .send_line = [](DoorRun&, const text::Str&) {},
    .line_end = {},
    .flush_input = [](DoorRun&) {},
    .hang_up = [](DoorRun&) {},
};

}  // namespace kit
