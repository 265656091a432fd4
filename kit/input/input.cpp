// Key and line input: both keyboards merged, the caller's side served first, with the
// watch kept on every pass of the wait.
#include "kit/input/input.h"

#include <algorithm>

#include "kit/comm/comm.h"
#include "kit/comm/send_hold.h"
#include "kit/core/shutdown.h"
#include "kit/output/output.h"
#include "kit/supervision/sysop_keys.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/status_bar.h"

namespace kit {
namespace {

constexpr std::uint8_t kFromSysop = 1;   // KeySource of a local key
constexpr std::uint8_t kFromCaller = 2;  // KeySource of a caller's byte

constexpr std::uint8_t kBel = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEsc = 27;

// A caller's byte can be taken. Once the host reports the caller gone, bytes still
// buffered are left, so the pass goes to the watchdog, which ends the run.
bool CallerByteReady(DoorRun& run) {
  return ComCharReady(run) && ComCarrier(run) && !run.machine.CallerGone();
}

// One key of a caller's ESC sequence, swallowed. A local extended key taken here loses its
// scan code too, so the code can never reach a prompt as a letter.
std::uint8_t SwallowKey(DoorRun& run) {
  std::uint8_t key = WaitKey(run);
  if (key == 0 && run.state().KeySource == kFromSysop) run.machine.keyboard.ReadKey();
  return key;
}

// ESC, then any key; ESC [ then one more (the caller's arrow keys arrive as ESC [ A..D).
void SwallowEscSequence(DoorRun& run) {
  if (SwallowKey(run) == '[') SwallowKey(run);
}

// The text holds at most 255 characters, so a longer limit stops there: echo and text
// never part.
text::Str ReadLine(DoorRun& run, std::int16_t maxLength) {
  const int limit = std::min<int>(maxLength, text::Str::kCapacity);
  text::Str line;
  int position = 1;
  std::uint8_t key = 0;
  while (key != kCr) {
    key = GetKey(run);
    if (key == 0 || key == kCr || key == kEsc) continue;
    if (key == kBackspace) {
      if (--position < 1) {
        position = 1;
        continue;
      }
      PrintPlain(run, "\b \b");
      line.Delete(static_cast<std::size_t>(position), 1);
      continue;
    }
    if (position > limit) {
      position = limit + 1;
      continue;
    }
    line.push_back(static_cast<char>(key));
    PrintPlain(run, text::Str::Of(static_cast<char>(key)));
    ++position;
  }
  return line;
}

}  // namespace

bool KeyWaiting(DoorRun& run) {
  CheckTimeLeft(run);
  if (CallerByteReady(run)) return true;
  return Watchdog(run);
}

std::uint8_t WaitKey(DoorRun& run) {
  // The remembered minute starts at 0, so a call in any other minute counts its first
  // pass as a change.
  std::uint32_t minute_changes = 0;
  int remembered_minute = 0;
  for (;;) {
    int minute = run.machine.Now().minute;
    if (minute != remembered_minute) {
      remembered_minute = minute;
      if (++minute_changes > kInactivityMinutes) CloseDoor(run, 0, "User timeout", true);
    }
    CheckTimeLeft(run);
    if (CallerByteReady(run)) {
      std::uint8_t key = ComReadChar(run);
      run.state().KeySource = kFromCaller;
      return key;
    }
    // The watch's own pass may have used the key it saw (an event's more-prompt answered
    // at the keyboard): then the wait goes on, watched, instead of reading blind.
    if (Watchdog(run) && run.machine.keyboard.KeyPressed()) {
      std::uint8_t key = run.machine.keyboard.ReadKey();
      run.state().KeySource = kFromSysop;
      return key;
    }
    run.machine.IdlePoll();
  }
}

std::uint8_t WaitLocalKey(DoorRun& run) {
  for (;;) {
    CheckTimeLeft(run);
    if (Watchdog(run) && run.machine.keyboard.KeyPressed()) return run.machine.keyboard.ReadKey();
    run.machine.IdlePoll();
  }
}

std::uint8_t GetKey(DoorRun& run) {
  run.state().LineCounter = 1;
  std::uint8_t result = 0;
  bool finished = false;
  while (!finished) {
    finished = true;
    std::uint8_t key = WaitKey(run);
    bool from_caller = run.state().KeySource == kFromCaller;
    if (from_caller && key == kEsc) {
      SwallowEscSequence(run);
      result = 0;
    } else if (!from_caller && key == 0) {
      std::uint8_t scan = run.machine.keyboard.ReadKey();
      SysopKeyResult handled = SysopKeyDispatch(run, scan, SysopKeyReader::kGetKey);
      finished = handled.finished;
      DrawStatusBar(run);
      result = handled.key >= 1 && handled.key <= 30 ? handled.key : 0;
    } else {
      result = key;
    }
    if (result == kEsc || result == kBel) result = 0;
  }
  return result;
}

text::Str InputLine(DoorRun& run, std::int16_t maxLength) {
  text::Str line = ReadLine(run, maxLength);
  PrintPlainLn(run, "");
  return line;
}

text::Str InputField(DoorRun& run, std::int16_t maxLength) {
  return ReadLine(run, maxLength);
}

}  // namespace kit
