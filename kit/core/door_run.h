// One door run: the board's records, the working state and the globals of the run, and
// the machine it runs on. Kit operations take it as their first parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/core/ansi_state.h"
#include "kit/core/board_config.h"
#include "kit/core/caller_keys_state.h"
#include "kit/core/com_driver.h"
#include "kit/core/door_hooks.h"
#include "kit/core/door_info.h"
#include "kit/core/door_state.h"
#include "kit/core/line_hold_state.h"
#include "kit/core/uart_driver_state.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "platform/offer/host_offer.h"
#include "platform/pc/machine.h"

namespace kit {

struct DoorRun {
  DoorRun(pc::Machine& m, dos::Dos& d) : machine(m), dos(d) {}
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // The working state; only valid between start-up and the release of the heap blocks.
  DoorState& state() { return *object->state; }

  pc::Machine& machine;
  dos::Dos& dos;
  // What the program around the door offers it (the host session fills it).
  host::HostOffer host;
  BoardConfig config;
  DoorInfo info;
  std::uint8_t NodeNumber = 0;
  bool QuickMode = false;
  std::unique_ptr<DoorObject> object;
  dos::TextFile CaptureFile;
  // The one saved local screen (video memory bytes), or none.
  std::unique_ptr<std::vector<std::uint8_t>> SavedScreen;
  AnsiState ansi;
  // The serial driver's calls, picked when the port opens.
  const ComDriver* com_driver = &kNoComDriver;
  UartDriverState uart;
  DoorHooks hooks;
  LineHoldState line_hold;
  CallerKeysState caller_keys;
  // What the door asked to run when it ends (kit/core/door_end.h), in the order asked.
  std::vector<std::function<void()>> end_cleanups;
};

}  // namespace kit
