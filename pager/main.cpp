// The pager door program: its options read, the host bound to the emulated PC, then the
// door's own flow.
#include "kit/core/door_run.h"
#include "kit/core/drop_start.h"
#include "pager/pager.h"
#include "pager/usage.h"
#include "platform/host/door_options.h"
#include "platform/host/host_session.h"

int main(int argc, char** argv) {
  const host::DoorOptions options = host::TakeDoorOptions(argc, argv, pager::kProgramText);
  if (options.exit_code) return *options.exit_code;
  host::HostSession session(argc, argv);
  if (!options.drop_file.empty()) kit::UseDropFile(session.dos(), options.drop_file);
  kit::DoorRun run(session.machine(), session.dos());
  pager::PagerState pager;
  return session.Run([&] { pager::PagerMain(run, pager); });
}
