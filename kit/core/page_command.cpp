/*
 * Reports a page's start and end through host callbacks, each skipped when unset.
 */
#include "kit/core/page_command.h"

namespace kit {

void StartPageCommand(DoorRun& run, const text::Str& reason) {
  // Comes before the return below, so a host without a page command still hears of the page.
  if (run.host.page_moment) run.host.page_moment(true, reason.view());
  if (!run.host.start_page_command) return;
  run.host.start_page_command(run.NodeNumber, run.info.UserName().view(), reason.view());
}

void EndPage(DoorRun& run) {
  if (run.host.page_moment) run.host.page_moment(false, {});
}

}  // namespace kit
