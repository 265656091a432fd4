// The pager door program: the host bound to the emulated PC, then the door's own flow.
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door_run.h"
#include "kit/core/drop_start.h"
#include "pager/pager.h"
#include "platform/host/host_session.h"

namespace {

// Takes `--dropfile PATH` (or `--dropfile=PATH`) out of the arguments; the door's own
// parameters (the node, QUICK) stay in their places.
std::string TakeDropFileOption(int& argc, char** argv) {
  constexpr std::string_view kOption = "--dropfile";
  std::string path;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kOption && i + 1 < argc) {
      path = argv[++i];
    } else if (arg.starts_with(kOption) && arg.size() > kOption.size() &&
               arg[kOption.size()] == '=') {
      path = arg.substr(kOption.size() + 1);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string drop_file = TakeDropFileOption(argc, argv);
  host::HostSession session(argc, argv);
  if (!drop_file.empty()) kit::UseDropFile(session.dos(), drop_file);
  kit::DoorRun run(session.machine(), session.dos());
  pager::PagerState pager;
  return session.Run([&] { pager::PagerMain(run, pager); });
}
