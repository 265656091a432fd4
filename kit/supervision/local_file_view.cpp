#include "kit/supervision/local_file_view.h"

#include "kit/core/string_table.h"
#include "kit/files/display_file.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/sysop/screen_save.h"

namespace kit {
namespace {

constexpr std::int16_t kViewStartEntry = 73;  // told to both sides before the prompt
constexpr std::int16_t kViewShowEntry = 74;   // told to both sides before the file
constexpr std::size_t kNameLength = 255;

}  // namespace

void LocalFileView(DoorRun& run) {
  PrintLn(run, GetStr(run, kViewStartEntry));
  // The prompt and the typed name are the sysop's alone: the screen comes back without them.
  SaveScreen(run);
  PrintLocal(run, "@X07Enter local filename to view:");
  // The sysop types the name while the watch goes on: a caller who hangs up meanwhile, or
  // a signal, ends the run.
  text::Str name(run.machine.console.ReadLine(kNameLength, [&run] { return WaitLocalKey(run); }));
  RestoreScreen(run);
  PrintLn(run, GetStr(run, kViewShowEntry));
  run.state().PagingOn = true;
  DisplayFile(run, name);
  EnterPrompt(run);
}

}  // namespace kit
