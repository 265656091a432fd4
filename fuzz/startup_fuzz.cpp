// Door start-up on a board whose CONFIG.1 and KORDOOR.1 hold any bytes: the input laid
// over CONFIG's 10000 bytes and, from byte 10000 on, over the door record's (both repeat
// the input when it is shorter), so a CONFIG image followed by a door record is the board
// itself. Every directory of CONFIG is set to the board's own, so the run writes nowhere
// else. The door starts (or refuses to), prints a line, writes its node status, takes a
// key through the watch and ends; a program exit on the way is the door's own decision.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kit/comm/shutdown.h"
#include "kit/core/node_status_file.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/run/startup.h"
#include "platform/dos/program_exit.h"

namespace {

constexpr std::size_t kDoorRecordAt = kit::BoardConfig::kSize;

template <std::size_t N>
void Fill(kit::Record<N>& r, const std::uint8_t* data, std::size_t size, std::size_t from) {
  for (std::size_t i = 0; i < N; ++i) r.bytes()[i] = data[(from + i) % size];
}

template <std::size_t N>
void WriteRecord(const char* name, const kit::Record<N>& r) {
  fuzz::BoardDir().Write(name, std::string(reinterpret_cast<const char*>(r.bytes().data()), N));
}

void KeepToTheBoard(kit::BoardConfig& config) {
  using C = kit::BoardConfig;
  for (const kit::Field& f : {C::kStringDir, C::kSystemDir, C::kConfInfoDir, C::kCaptureDir})
    config.SetStr(f, "C:");
  for (int language = 1; language <= 5; ++language) config.SetStr(C::kTextDir.At(language), "C:");
}

void ClearBoard() {
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::BoardDir().path()))
    std::filesystem::remove_all(entry.path());
}

void RunDoor(kit::DoorRun& run) {
  kit::DoorStartup(run);
  kit::PrintLn(run, "@USERNAME@ has @TIMELEFT@ minutes left");
  kit::WriteNodeStatus(run, 1, "Fuzzing");
  kit::GetKey(run);
  kit::DoorDone(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kit::BoardConfig config;
  kit::DoorInfo door_record;
  Fill(config, data, size, 0);
  Fill(door_record, data, size, kDoorRecordAt);
  KeepToTheBoard(config);
  ClearBoard();
  WriteRecord("CONFIG.1", config);
  WriteRecord("KORDOOR.1", door_record);
  WriteRecord("QZDOOR.1", door_record);

  auto door = std::make_unique<fuzz::FuzzDoor>();
  kit::DoorRun& run = door->run();
  run.dos.env["KORVEX"] = "C:";
  run.dos.args = {"1"};
  try {
    RunDoor(run);
  } catch (const dos::ProgramExit&) {
  }
  return 0;
}
