// The telnet filter on any bytes from the caller's connection, after its greeting, with the
// window size asked for and without. The
// same bytes cut into chunks give the same result as one read; the door never gets more
// bytes than came in and the answers never outgrow the requests (no answering loop); and
// whatever the door sends comes out of the far end's filter as a PC caller's keys: CR NUL
// and CR LF folded to CR, DEL as Backspace.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/host/telnet_filter.h"

namespace {

// What a peer's filter delivers for data that went out through ToWire.
std::string AsPcKeys(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    out.push_back(in[i] == '\x7f' ? '\b' : in[i]);
    if (in[i] == '\r' && i + 1 < in.size() && (in[i + 1] == '\0' || in[i + 1] == '\n')) ++i;
  }
  return out;
}

void CheckFromWire(std::string_view in, bool ask_window) {
  host::TelnetFilter whole, cut;
  std::string greeting, door_whole, wire_whole, door_cut, wire_cut;
  whole.Greeting(greeting);
  cut.Greeting(greeting);
  if (ask_window) {
    whole.AskWindowSize(greeting);
    cut.AskWindowSize(greeting);
  }
  whole.FromWire(in, door_whole, wire_whole);
  fuzz::InChunks(in, [&](std::string_view chunk) { cut.FromWire(chunk, door_cut, wire_cut); });
  fuzz::Check(door_cut == door_whole, "cut reads give the door the same bytes as one read");
  fuzz::Check(wire_cut == wire_whole, "cut reads give the same answers as one read");
  fuzz::Check(door_whole.size() <= in.size(), "the door gets no more bytes than came in");
  fuzz::Check(wire_whole.size() <= in.size(), "at most one answer per request");
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<std::uint8_t>(option);
    fuzz::Check(whole.local_option(o) == cut.local_option(o) &&
                    whole.remote_option(o) == cut.remote_option(o),
                "cut reads leave the same options on");
  }
  const pc::LineWindow a = whole.Window(), b = cut.Window();
  fuzz::Check(a.state == b.state && a.columns == b.columns && a.rows == b.rows,
              "cut reads give the same window size");
  fuzz::Check(a.columns <= 0xFFFF && a.rows <= 0xFFFF, "a window size is two bytes");
}

void CheckToWire(std::string_view in) {
  host::TelnetFilter door_end, far_end;
  std::string wire, delivered, answers;
  door_end.ToWire(in, wire);
  far_end.FromWire(wire, delivered, answers);
  fuzz::Check(delivered == AsPcKeys(in), "the door's bytes arrive as a PC caller's keys");
  fuzz::Check(answers.empty(), "the door's data holds no requests");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::Bytes(data, size);
  CheckFromWire(in, false);
  CheckFromWire(in, true);
  CheckToWire(in);
  return 0;
}
