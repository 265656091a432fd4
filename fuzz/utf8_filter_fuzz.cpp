// The UTF-8 filter on any bytes from the caller. The same bytes cut into chunks give the
// same result as one read; each byte in gives at most one byte to the door and no
// answers; and every code page 437 text the door sends, cut anywhere, comes back byte for
// byte as a PC caller's keys (DEL as Backspace, CR LF and CR NUL as CR), with a cursor
// home after each clear screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/host/line/utf8_filter.h"

namespace {

void CheckFromWire(std::string_view in) {
  host::Utf8Filter whole, cut;
  std::string door_whole, wire_whole, door_cut, wire_cut;
  whole.FromWire(in, door_whole, wire_whole);
  fuzz::InChunks(in, [&](std::string_view chunk) { cut.FromWire(chunk, door_cut, wire_cut); });
  fuzz::Check(door_cut == door_whole, "cut reads give the door the same bytes as one read");
  fuzz::Check(door_whole.size() <= in.size(), "at most one byte to the door per byte in");
  fuzz::Check(wire_whole.empty() && wire_cut.empty(), "the filter answers nothing");
}

// The door's text as a terminal of today shows it and sends it back.
std::string Expected(std::string_view cp437) {
  std::string homed;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    homed.push_back(cp437[i]);
    if (cp437.substr(0, i + 1).ends_with("\x1b[2J")) homed += "\x1b[H";
  }
  std::string keys;
  for (std::size_t i = 0; i < homed.size(); ++i) {
    keys.push_back(homed[i] == '\x7f' ? '\b' : homed[i]);
    if (homed[i] == '\r' && i + 1 < homed.size() && (homed[i + 1] == '\0' || homed[i + 1] == '\n'))
      ++i;
  }
  return keys;
}

void CheckRoundTrip(std::string_view cp437) {
  host::Utf8Filter out, in;
  std::string wire, door, answers;
  fuzz::InChunks(cp437, [&](std::string_view chunk) { out.ToWire(chunk, wire); });
  in.FromWire(wire, door, answers);
  fuzz::Check(door == Expected(cp437), "code page 437 text comes back as a PC caller's keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::Bytes(data, size);
  CheckFromWire(in);
  CheckRoundTrip(in);
  return 0;
}
