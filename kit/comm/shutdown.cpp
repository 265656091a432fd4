#include "kit/comm/shutdown.h"

#include <string>

#include "kit/comm/comm.h"
#include "kit/core/console_lines.h"
#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/core/string_table.h"
#include "platform/dos/program_exit.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::uint8_t kSysopExitCode = 100;

// The output's steps, through the run's hooks: the capture file and the saved screen are
// the output's own.
void ReleaseOutputCapture(DoorRun& run) {
  if (run.hooks.release_capture) run.hooks.release_capture(run);
}

void ReleaseOutputSavedScreen(DoorRun& run) {
  if (run.hooks.release_saved_screen) run.hooks.release_saved_screen(run);
}

// The string table's blocks, then the door state.
void ReleaseWorkingState(DoorRun& run) {
  if (!run.object) return;
  ReleaseStringTable(*run.object);
  run.object->state.reset();
}

// The port is closed for good: a later run-time error has nothing left to close.
void ClosePort(DoorRun& run) {
  ComClose(run);
  run.hooks.before_runtime_error = nullptr;
}

// Drops or keeps the line as the exit code asks; returns the code the local screen reports.
std::uint8_t LeaveTheLine(DoorRun& run, std::uint8_t code, bool sendHangUpText) {
  if (run.config.PortSpeed() == 0) return code;
  if (sendHangUpText) {
    ComSendText(run, run.config.HangUpText() + "\r\r");
    ComHangUp(run);
  } else if (code == kSysopExitCode) {
    return 0;  // back to the board with the caller still on line
  } else {
    ComHangUp(run);
  }
  return code;
}

// The line the exit leaves on standard error: the reason, and the exit code the board gets
// when it is not 0 (on a node with a modem the local screen no longer shows it).
std::string ExitReport(const text::Str& reason, std::uint8_t code) {
  std::string line = reason.empty() ? "Door closed" : std::string(reason.view());
  if (code != 0) line += " (exit code " + std::to_string(code) + ")";
  return line;
}

}  // namespace

void CloseDoor(DoorRun& run, std::uint8_t code, const text::Str& reason, bool sendHangUpText) {
  const std::uint8_t exit_code = code;
  run.line_hold.sends_wait = false;  // the last words do not wait for a caller who stopped reading
  WriteNodeStatus(run, NodeStatus::kCallClosed, "");
  const std::uint8_t shown_code = LeaveTheLine(run, code, sendHangUpText);

  pc::Console& console = run.machine.console;
  console.ResetTextMode();
  console.WriteLine(ExitBanner);
  console.WriteLine(ConsoleRule().view());
  console.WriteLine(MarkedLine("Closing Comport.").view());
  ComFlushInput(run);
  ClosePort(run);

  ReleaseOutputCapture(run);
  ReleaseWorkingState(run);
  ReleaseOutputSavedScreen(run);
  run.object.reset();

  if (!reason.empty()) console.WriteLine(MarkedLine(reason.view()).view());
  if (shown_code != 0)
    console.WriteLine(
        MarkedLine((text::Str("BBS closed with error: ") + text::IntToStr(shown_code, 0)).view())
            .view());
  dos::ExitProgram(exit_code, ExitReport(reason, exit_code));
}

void DoorDone(DoorRun& run) {
  ReleaseWorkingState(run);
  run.object.reset();
  ReleaseOutputCapture(run);
  ClosePort(run);
}

}  // namespace kit
