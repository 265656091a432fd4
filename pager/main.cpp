// The pager door program: the host bound to the emulated PC, then the door's own flow.
#include "kit/core/door_run.h"
#include "pager/pager.h"
#include "platform/host/host_session.h"

int main(int argc, char** argv) {
  host::HostSession session(argc, argv);
  kit::DoorRun run(session.machine(), session.dos());
  pager::PagerState pager;
  return session.Run([&] { pager::PagerMain(run, pager); });
}
