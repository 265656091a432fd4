/*
 * Builds the door run a test starts from: both constructors end in Prepare, which allocates the
 * blocks and state before the hooks are connected to the run.
 */
#include "kit/testing/test_door.h"

#include <utility>

#include "kit/run/door_hooks.h"

namespace kit::testing {

// Leaves `scratch` empty and replaces the default `scratch->path()`, so no temporary directory is
// made.
TestDoor::TestDoor(std::string system_dir)
    : scratch(std::nullopt), scratch_dir(std::move(system_dir)) {
  Prepare();
}

TestDoor::TestDoor() {
  Prepare();
}

void TestDoor::Prepare() {
  run.object = std::make_unique<DoorObject>();
  run.object->block1 = std::make_unique<StringBlock<50>>();
  run.object->block2 = std::make_unique<StringBlock<49>>();
  run.object->block3 = std::make_unique<StringBlock<51>>();
  run.object->block4 = std::make_unique<StringBlock<50>>();
  run.object->state = std::make_unique<DoorState>();
  run.config.SetStr(BoardConfig::kSystemDir, scratch_dir);
  run.host = host.Offer();
  ConnectDoorHooks(run);
  ConnectSendHoldWatch(run);
}

}  // namespace kit::testing
