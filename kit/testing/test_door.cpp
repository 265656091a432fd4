#include "kit/testing/test_door.h"

#include <atomic>
#include <filesystem>
#include <random>

#include "kit/run/door_hooks.h"

namespace kit::testing {
namespace {

std::string MakeScratchDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path dir =
        base / ("doorkit-door-" + std::to_string(seed()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(dir)) return dir.string();
  }
}

}  // namespace

TestDoor::TestDoor() : scratch_dir(MakeScratchDir()) {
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

TestDoor::~TestDoor() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_dir, ignored);
}

}  // namespace kit::testing
