// The host's offer as the tests fake it: the caller's presence and the free memory are
// plain fields a test sets, and the lines the door writes on the local console through
// the host are kept for the test to read. The other calls stay unset (a host without
// them) until a test sets its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/offer/host_offer.h"

namespace host::testing {

struct FakeHost {
  FakeHost() = default;
  FakeHost(const FakeHost&) = delete;  // the offer's calls point at this one
  FakeHost& operator=(const FakeHost&) = delete;

  // The table with this host's fakes in it.
  HostOffer Offer() {
    HostOffer offer;
    offer.caller_gone = [this] { return caller_gone; };
    offer.free_memory_kb = [this] { return free_memory_kb; };
    offer.console_line = [this](std::string_view line) { console_lines.emplace_back(line); };
    return offer;
  }

  bool caller_gone = false;
  std::uint32_t free_memory_kb = 0;
  std::vector<std::string> console_lines;
};

}  // namespace host::testing
