// Shared by the fuzz targets: a check that ends the run the way a sanitizer report does
// (so libFuzzer keeps the input), and a door run whose waits cost nothing: a key is always
// typed, the caller has hours left, and idle passes move the fake clock on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace fuzz {

// A broken promise of the code under test: print what broke and abort.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Cuts the input into chunks as reads from a line or a terminal would: the length of each
// chunk comes from its first byte, so the fuzzer steers where the cuts fall.
template <typename Feed>
void InChunks(std::string_view in, Feed feed) {
  for (std::size_t at = 0; at < in.size();) {
    const std::size_t len = 1 + static_cast<unsigned char>(in[at]) % 7;
    feed(in.substr(at, len));
    at += len;
  }
}

// The sysop's keyboard with Enter held down: every prompt gets its key at once.
class EnterHeldDown : public pc::KeySource {
 public:
  std::optional<std::uint8_t> NextByte() override { return 13; }
};

// A board directory of the fuzzer's own, drive C: of every door run (a target may map C:
// elsewhere), so whatever a door run writes stays in it.
inline const dos::testing::TempDir& BoardDir() {
  static const dos::testing::TempDir dir;
  return dir;
}

// A local door run as right after start-up: a caller with an ANSI terminal of 24 lines,
// an hour left, keys always at hand, and the system and capture directories on C:.
struct FuzzDoor {
  FuzzDoor() : waiter(door.clock, 10) {
    door.run.dos.drives['C'] = BoardDir().path();
    door.run.config.SetStr(kit::BoardConfig::kSystemDir, "C:");
    door.run.config.SetStr(kit::BoardConfig::kCaptureDir, "C:");
    kit::DoorInfo& info = door.run.info;
    info.SetStr(kit::DoorInfo::kUserName, "Bob");
    info.SetStr(kit::DoorInfo::kGraphicsMode, "ANS");
    info.SetU8(kit::DoorInfo::kNode, 1);
    info.SetU8(kit::DoorInfo::kPageLength, 24);
    info.SetBool(kit::DoorInfo::kLocalOnly, true);
    door.run.NodeNumber = 1;
    door.machine.keyboard.AttachSource(&keys);
    door.machine.AttachWaiter(&waiter);
    kit::testing::GiveTime(door.run, 3600);
  }
  kit::DoorRun& run() { return door.run; }

  kit::testing::TestDoor door;
  EnterHeldDown keys;
  kit::testing::ClockAdvancingWaiter waiter;
};

}  // namespace fuzz
