// Key and line input: both keyboards merged, the caller's side served first, with the
// watch kept on every pass of the wait.
#include "kit/input/input.h"

#include <algorithm>
#include <optional>
#include <string>

#include "kit/comm/comm.h"
#include "kit/comm/send_hold.h"
#include "kit/comm/shutdown.h"
#include "kit/input/caller_wait.h"
#include "kit/input/key_sequence.h"
#include "kit/output/output.h"
#include "kit/output/status_bar.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using text::kBel;
using text::kBs;
using text::kCr;
using text::kEsc;

// One key of a caller's ESC sequence, swallowed. A local extended key taken here loses its
// scan code too, so the code can never reach a prompt as a letter.
std::uint8_t SwallowKey(DoorRun& run) {
  std::uint8_t key = WaitKey(run);
  if (key == 0 && run.state().KeySource == kFromSysop) run.machine.keyboard.ReadKey();
  return key;
}

// What follows a caller's ESC at a prompt: nothing left, or a key that broke the
// sequence off and counts as typed.
using EscSwallow = std::optional<std::uint8_t> (*)(DoorRun& run);

// ESC, then any key; ESC [ then one more (the caller's arrow keys arrive as ESC [ A..D).
std::optional<std::uint8_t> SwallowEscSequence(DoorRun& run) {
  if (SwallowKey(run) == '[') SwallowKey(run);
  return std::nullopt;
}

// A line being typed loses the whole sequence, known or not: a CSI sequence up to its
// final byte, an SS3 sequence with its final, ESC with one more key. A control byte
// inside breaks it off and is typed (an ESC there begins the next sequence).
std::optional<std::uint8_t> SwallowWholeSequence(DoorRun& run) {
  std::string seq(1, static_cast<char>(kEsc));
  for (;;) {
    seq.push_back(static_cast<char>(SwallowKey(run)));
    switch (ShapeOf(seq)) {
      case SequenceShape::kOpen:
        // Parameter bytes already read say nothing more: the text stays short.
        if (seq.size() > 3) seq.erase(2, 1);
        continue;
      case SequenceShape::kWhole:
        return std::nullopt;
      case SequenceShape::kBroken:
        if (seq.back() != static_cast<char>(kEsc)) return static_cast<std::uint8_t>(seq.back());
        seq.assign(1, static_cast<char>(kEsc));
        continue;
    }
  }
}

// GetKey's passes, with the caller's ESC sequences swallowed as `swallow` does.
std::uint8_t ReadPromptKey(DoorRun& run, EscSwallow swallow) {
  run.state().LineCounter = 1;
  std::uint8_t result = 0;
  bool finished = false;
  while (!finished) {
    finished = true;
    std::uint8_t key = WaitKey(run);
    bool from_caller = run.state().KeySource == kFromCaller;
    if (from_caller && key == kEsc) {
      result = swallow(run).value_or(0);
    } else if (!from_caller && key == 0) {
      std::uint8_t scan = run.machine.keyboard.ReadKey();
      SysopKeyResult handled = run.hooks.sysop_key(run, scan, SysopKeyReader::kGetKey);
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

// The text holds at most 255 characters, so a longer limit stops there: echo and text
// never part.
text::Str ReadLine(DoorRun& run, std::int16_t max_length) {
  const int limit = std::min<int>(max_length, text::Str::kCapacity);
  text::Str line;
  int position = 1;
  std::uint8_t key = 0;
  while (key != kCr) {
    key = ReadPromptKey(run, SwallowWholeSequence);
    if (key == 0 || key == kCr || key == kEsc) continue;
    if (key == kBs) {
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
  run.hooks.check_time_left(run);
  // Keys ReadKeyPress decoded and has not given yet (none unless a door reads with it).
  if (!run.caller_keys.keys.empty()) return true;
  if (CallerByteReady(run)) return true;
  return run.hooks.watchdog(run);
}

std::uint8_t WaitKey(DoorRun& run) {
  // The remembered minute starts at 0, so a call in any other minute counts its first
  // pass as a change.
  std::uint32_t minute_changes = 0;
  int remembered_minute = 0;
  // What the door wrote before the wait (the echo of the last key) goes to the caller
  // before the wait's own looks, not after them.
  run.machine.serial.FlushLines();
  for (;;) {
    int minute = run.machine.Now().minute;
    if (minute != remembered_minute) {
      remembered_minute = minute;
      if (++minute_changes > kInactivityMinutes) CloseDoor(run, 0, "User timeout", true);
    }
    run.hooks.check_time_left(run);
    if (CallerByteReady(run)) {
      std::uint8_t key = ComReadChar(run);
      run.state().KeySource = kFromCaller;
      return key;
    }
    // The watch's own pass may have used the key it saw (an event's more-prompt answered
    // at the keyboard): then the wait goes on, watched, instead of reading blind.
    if (run.hooks.watchdog(run) && run.machine.keyboard.KeyPressed()) {
      std::uint8_t key = run.machine.keyboard.ReadKey();
      run.state().KeySource = kFromSysop;
      return key;
    }
    run.machine.IdlePoll();
  }
}

std::uint8_t WaitLocalKey(DoorRun& run) {
  for (;;) {
    run.hooks.check_time_left(run);
    if (run.hooks.watchdog(run) && run.machine.keyboard.KeyPressed())
      return run.machine.keyboard.ReadKey();
    run.machine.IdlePoll();
  }
}

std::uint8_t GetKey(DoorRun& run) {
  return ReadPromptKey(run, SwallowEscSequence);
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
