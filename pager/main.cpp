// The pager door program: the kit's door entry around the pager's own flow.
#include "doorkit/door.h"
#include "pager/pager.h"
#include "pager/usage.h"

int main(int argc, char** argv) {
  return kit::RunDoor(argc, argv, pager::kAbout, [](kit::DoorRun& run) {
    pager::PagerState pager;
    pager::PagerMain(run, pager);
  });
}
