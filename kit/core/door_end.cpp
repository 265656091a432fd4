#include "kit/core/door_end.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/dos/program_exit.h"

namespace kit {

void OnDoorEnd(DoorRun& run, std::function<void()> cleanup) {
  run.end_cleanups.push_back(std::move(cleanup));
}

void RunDoorEndCleanups(DoorRun& run) {
  // Taken out first: a cleanup that ends the run again must not run the list twice.
  std::vector<std::function<void()>> cleanups;
  cleanups.swap(run.end_cleanups);
  std::optional<dos::ProgramExit> first_exit;
  for (const std::function<void()>& cleanup : cleanups) {
    try {
      cleanup();
    } catch (const dos::ProgramExit& exit) {
      if (!first_exit) first_exit = exit;
    }
  }
  if (first_exit) throw *first_exit;
}

}  // namespace kit
