// The door's key reader: WaitKey's wait, the caller's key sequences decoded as they
// arrive, the sysop's extended keys through the sysop-key dispatch.
#include "kit/input/key_press.h"

#include <string>

#include "kit/core/door_run.h"
#include "kit/input/caller_wait.h"
#include "kit/input/input.h"
#include "kit/input/key_sequence.h"
#include "kit/output/status_bar.h"
#include "platform/pc/terminal_keys.h"
#include "text/control_chars.h"

namespace kit {
namespace {

using text::kEsc;

void Give(DoorRun& run, std::uint8_t ch, std::uint8_t scan = 0) {
  run.caller_keys.keys.emplace_back(ch, scan);
}

// A sequence that is no key: its characters, as the caller typed them.
void GiveCharacters(DoorRun& run, std::string_view seq) {
  for (char c : seq)
    if (c != 0) Give(run, static_cast<std::uint8_t>(c));
}

// The rest of a sequence that began with the caller's ESC, each byte awaited for the
// ESC wait; what it stands for goes to the keys to give.
void ReadSequence(DoorRun& run) {
  std::string seq(1, static_cast<char>(kEsc));
  for (;;) {
    switch (ShapeOf(seq)) {
      case SequenceShape::kOpen: {
        std::optional<std::uint8_t> next = CallerByteWithin(run, pc::terminal::kEscWaitMs);
        if (!next) return GiveCharacters(run, seq);
        seq.push_back(static_cast<char>(*next));
        continue;
      }
      case SequenceShape::kWhole:
        if (run.caller_keys.reports_due > 0 && IsCursorReport(seq)) {
          --run.caller_keys.reports_due;  // a probe's answer that came too late
          return;
        }
        if (std::uint8_t scan = KeyOfSequence(seq)) return Give(run, 0, scan);
        return GiveCharacters(run, seq);
      case SequenceShape::kBroken:
        break;
    }
    // The last byte breaks the sequence off: what came before is given as typed, and an
    // ESC begins the next sequence.
    const char last = seq.back();
    seq.pop_back();
    GiveCharacters(run, seq);
    if (last != static_cast<char>(kEsc)) return GiveCharacters(run, std::string_view(&last, 1));
    seq.assign(1, last);
  }
}

KeyPress TakeGiven(DoorRun& run) {
  auto [ch, scan] = run.caller_keys.keys.front();
  run.caller_keys.keys.pop_front();
  return {ch, scan};
}

}  // namespace

KeyPress ReadKeyPress(DoorRun& run) {
  run.state().LineCounter = 1;
  while (run.caller_keys.keys.empty()) {
    const std::uint8_t key = WaitKey(run);
    if (run.state().KeySource == kFromSysop) {
      if (key != 0) return {key, 0};
      const std::uint8_t scan = run.machine.keyboard.ReadKey();
      const SysopKeyResult handled = run.hooks.sysop_key(run, scan, SysopKeyReader::kKeyPress);
      DrawStatusBar(run);
      if (!handled.used) return {0, scan};
      continue;
    }
    if (key == kEsc) {
      ReadSequence(run);
    } else if (key != 0) {  // a caller's NUL is no key
      return {key, 0};
    }
  }
  return TakeGiven(run);
}

}  // namespace kit
