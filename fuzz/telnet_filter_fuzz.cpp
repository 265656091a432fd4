// The telnet filter on any bytes from the caller's connection, after its greeting, with the
// window size asked for and without. The
// same bytes cut into chunks give the same result as one read; the door never gets more
// bytes than came in and the answers never outgrow the requests (no answering loop); and
// whatever the door sends comes out of the far end's filter as a PC caller's keys: CR NUL
// and CR LF folded to CR, DEL as Backspace. Answers held for a wire that is behind (as
// the first input byte's bits say, four chunks at a time) come out bounded, one per option and
// side, each the last word the unheld filter said about it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/host/line/telnet_filter.h"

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

bool LocalSide(std::uint8_t verb) {
  return verb == host::telnet::kWill || verb == host::telnet::kWont;
}

// The last answer about (side, option) in a run of unheld answers.
std::string LastWord(std::string_view wire, std::uint8_t verb, std::uint8_t option) {
  std::string last;
  for (std::size_t i = 0; i + 2 < wire.size(); i += 3) {
    const auto v = static_cast<std::uint8_t>(wire[i + 1]);
    if (LocalSide(v) == LocalSide(verb) && static_cast<std::uint8_t>(wire[i + 2]) == option)
      last = wire.substr(i, 3);
  }
  return last;
}

// How many different (side, option) pairs a run of unheld answers speaks of.
std::size_t Subjects(std::string_view wire) {
  std::array<bool, 512> seen{};
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < wire.size(); i += 3) {
    const std::size_t key = (LocalSide(static_cast<std::uint8_t>(wire[i + 1])) ? 256 : 0) +
                            static_cast<std::uint8_t>(wire[i + 2]);
    if (!seen[key]) ++n;
    seen[key] = true;
  }
  return n;
}

// One run of held chunks, given up: the last word on each subject, at most the bound.
void CheckTaken(std::string_view taken, std::string_view plain_run) {
  fuzz::Check(taken.size() / 3 == std::min(Subjects(plain_run), host::telnet::kMaxHeldReplies),
              "one held answer per subject, up to the bound");
  for (std::size_t i = 0; i + 2 < taken.size(); i += 3) {
    const auto verb = static_cast<std::uint8_t>(taken[i + 1]);
    const auto option = static_cast<std::uint8_t>(taken[i + 2]);
    fuzz::Check(taken.substr(i, 3) == LastWord(plain_run, verb, option),
                "a held answer is the last word on its subject");
  }
}

void CheckHeldReplies(std::string_view in, bool ask_window) {
  host::TelnetFilter plain, held;
  std::string greeting, door_plain, door_held, plain_run;
  plain.Greeting(greeting);
  held.Greeting(greeting);
  if (ask_window) {
    plain.AskWindowSize(greeting);
    held.AskWindowSize(greeting);
  }
  const std::uint8_t pattern = in.empty() ? 0 : static_cast<std::uint8_t>(in[0]);
  int chunk_number = 0;
  bool holding = false;
  auto give_up = [&] {
    std::string taken;
    held.TakeReplies(taken);
    CheckTaken(taken, plain_run);
    plain_run.clear();
  };
  fuzz::InChunks(in, [&](std::string_view chunk) {
    const bool hold = (pattern >> (chunk_number++ / 4 % 8)) & 1;
    if (holding && !hold) give_up();
    holding = hold;
    held.HoldReplies(hold);
    std::string wire_plain, wire_held;
    plain.FromWire(chunk, door_plain, wire_plain);
    held.FromWire(chunk, door_held, wire_held);
    if (hold) {
      fuzz::Check(wire_held.empty(), "a held filter adds nothing to the wire");
      plain_run += wire_plain;
    } else {
      fuzz::Check(wire_held == wire_plain, "an unheld filter answers as before");
    }
  });
  if (holding) give_up();
  fuzz::Check(door_held == door_plain, "holding answers changes nothing the door gets");
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<std::uint8_t>(option);
    fuzz::Check(plain.local_option(o) == held.local_option(o) &&
                    plain.remote_option(o) == held.remote_option(o),
                "holding answers leaves the same options on");
  }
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
  CheckHeldReplies(in, false);
  CheckHeldReplies(in, true);
  CheckToWire(in);
  return 0;
}
