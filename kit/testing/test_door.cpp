#include "kit/testing/test_door.h"

#include "kit/run/door_hooks.h"

namespace kit::testing {

TestDoor::TestDoor() {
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
