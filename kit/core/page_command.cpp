#include "kit/core/page_command.h"

namespace kit {

void StartPageCommand(DoorRun& run, const text::Str& reason) {
  if (run.dos.page_moment) run.dos.page_moment(true, reason.view());
  if (!run.dos.start_page_command) return;
  run.dos.start_page_command(run.NodeNumber, run.info.UserName().view(), reason.view());
}

void EndPage(DoorRun& run) {
  if (run.dos.page_moment) run.dos.page_moment(false, {});
}

}  // namespace kit
