#include "kit/core/door_end.h"

#include <utility>
#include <vector>

namespace kit {

void OnDoorEnd(DoorRun& run, std::function<void()> cleanup) {
  run.end_cleanups.push_back(std::move(cleanup));
}

void RunDoorEndCleanups(DoorRun& run) {
  // Taken out first: a cleanup that ends the run again must not run the list twice.
  std::vector<std::function<void()>> cleanups;
  cleanups.swap(run.end_cleanups);
  for (const std::function<void()>& cleanup : cleanups) cleanup();
}

}  // namespace kit
