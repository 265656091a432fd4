// The pager door program: its options read, the host bound to the emulated PC, then the
// door's own flow.
#include "kit/core/door_run.h"
#include "pager/pager.h"
#include "pager/usage.h"
#include "platform/host/door_options.h"
#include "platform/host/host_session.h"

int main(int argc, char** argv) {
  if (auto code = host::TakeDoorOptions(argc, argv, pager::kProgramText)) return *code;
  host::HostSession session(argc, argv);
  kit::DoorRun run(session.machine(), session.dos());
  pager::PagerState pager;
  return session.Run([&] { pager::PagerMain(run, pager); });
}
