// A door run for tests: a fresh machine on a fake clock, DOS services with no files, the
// heap blocks allocated and the state at its start values, as right after start-up.
#pragma once

#include <memory>

#include "kit/core/door_run.h"
#include "platform/dos/dos.h"
#include "platform/dos/fake_clock.h"
#include "platform/pc/machine.h"

namespace kit::testing {

struct TestDoor {
  TestDoor();
  dos::FakeClock clock;
  dos::Dos dos;
  pc::Machine machine{clock};
  DoorRun run{machine, dos};
};

}  // namespace kit::testing
