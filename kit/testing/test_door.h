// A door run for tests: a fresh machine on a fake clock, DOS services with no files, the
// host's offer filled with fakes, the heap blocks allocated and the state at its start
// values, as right after start-up. The
// configuration's system directory is a scratch directory of the door's own (removed with
// it), so a node status file a test's closing path writes lands there and nowhere else.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/core/door_run.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_host.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit::testing {

struct TestDoor {
  TestDoor();
  // With `system_dir` as the system directory and no scratch directory of its own: a door
  // process measured whole, as a real door's, makes and removes no directory.
  explicit TestDoor(std::string system_dir);
  TestDoor(const TestDoor&) = delete;
  TestDoor& operator=(const TestDoor&) = delete;

  dos::FakeClock clock;
  dos::Dos dos;
  pc::Machine machine{clock};
  host::testing::FakeHost host;
  DoorRun run{machine, dos};
  std::optional<dos::testing::TempDir> scratch{std::in_place};
  std::string scratch_dir = scratch->path();

 private:
  void Prepare();
};

}  // namespace kit::testing
