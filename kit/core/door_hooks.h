// The door run's hooks: the places where a lower part of the kit calls back into a higher
// one by nature (the loops, the run-time error's closing of the port, the closing paths'
// release of what a higher part holds). Start-up fills them, as a board wires a chip's
// interrupt line to the controller without the chip naming the controller.
#pragma once

#include <cstdint>
#include <functional>

#include "text/pstring.h"

namespace kit {

struct DoorRun;

struct SysopKeyResult {
  std::uint8_t key = 0;  // the key the reader returns (F1..F3 give 13)
  bool finished = true;  // false: the reader waits for another key
  bool used = true;      // false: no sysop action has the key
};

// kKeyPress is a door's own key reader (ReadKeyPress): the prompt's keys, but the arrows
// are the door's. kChatGetKey is the line chat's reader, kSplitChat the split chat's.
enum class SysopKeyReader { kGetKey, kChatGetKey, kKeyPress, kSplitChat };

struct DoorHooks {
  // The prompts' key readers: the enter prompt waits for one key (GetKey), the
  // more-prompt reads its short answer (InputField).
  std::uint8_t (*get_key)(DoorRun& run) = nullptr;
  text::Str (*input_field)(DoorRun& run, std::int16_t max_length) = nullptr;
  // The watch kept on each pass of a key wait: the caller's time first, then the
  // watchdog, which says whether a local key is waiting.
  void (*check_time_left)(DoorRun& run) = nullptr;
  bool (*watchdog)(DoorRun& run) = nullptr;
  // An extended local key (its scan code), handled for the reader that read it.
  SysopKeyResult (*sysop_key)(DoorRun& run, std::uint8_t scan, SysopKeyReader reader) = nullptr;
  // Runs before a run-time error ends the program: set while the port is open, so that no
  // interrupt handler of the door stays installed after it.
  std::function<void(DoorRun& run)> before_runtime_error;
  // The closing paths' steps for what the output holds: the capture file closed (its
  // errors discarded), and the saved local screen released.
  void (*release_capture)(DoorRun& run) = nullptr;
  void (*release_saved_screen)(DoorRun& run) = nullptr;
};

}  // namespace kit
