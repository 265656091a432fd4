#include "kit/core/shutdown.h"

#include <string>

#include "kit/comm/comm.h"
#include "kit/core/console_lines.h"
#include "kit/core/startup.h"
#include "platform/dos/program_exit.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::uint8_t kSysopExitCode = 100;

void ReleaseStringTable(DoorObject& object) {
  object.block1.reset();
  object.block2.reset();
  object.block3.reset();
  object.block4.reset();
}

// Closing a capture file that never opened is not an error; nothing of it is reported.
void CloseCapture(DoorRun& run) {
  if (run.info.CaptureOn()) run.CaptureFile.Close();
}

// The port is closed for good: a later run-time error has nothing left to close.
void ClosePort(DoorRun& run) {
  ComClose(run);
  run.dos.before_runtime_error = nullptr;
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
  WriteNodeStatus(run, 0, "");
  const std::uint8_t shown_code = LeaveTheLine(run, code, sendHangUpText);

  pc::Console& console = run.machine.console;
  console.ResetTextMode();
  console.WriteLine(ExitBanner);
  console.WriteLine(ConsoleRule().view());
  console.WriteLine(MarkedLine("Closing Comport.").view());
  ComFlushInput(run);
  ClosePort(run);

  CloseCapture(run);
  if (run.object) {
    ReleaseStringTable(*run.object);
    run.object->state.reset();
  }
  run.SavedScreen.reset();
  run.object.reset();

  if (!reason.empty()) console.WriteLine(MarkedLine(reason.view()).view());
  if (shown_code != 0)
    console.WriteLine(
        MarkedLine((text::Str("BBS closed with error: ") + text::IntToStr(shown_code, 0)).view())
            .view());
  dos::ExitProgram(exit_code, ExitReport(reason, exit_code));
}

void DoorDone(DoorRun& run) {
  if (run.object) {
    ReleaseStringTable(*run.object);
    run.object->state.reset();
  }
  run.object.reset();
  CloseCapture(run);
  ClosePort(run);
}

}  // namespace kit
