// The kit's working state of one door run (DoorState) and the root record that holds it
// together with the string table's heap blocks (DoorObject).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dos/zeroed_memory.h"
#include "text/pstring.h"

namespace kit {

// A timed event: the time HH:MM, what to do, and its argument (Part of the event schedule).
struct EventRecord {
  text::PString<5> time;
  std::uint8_t action = 0;
  text::PString<30> argument;
};

// KeySource: who typed the key read last.
inline constexpr std::uint8_t kFromSysop = 1;   // the local keyboard
inline constexpr std::uint8_t kFromCaller = 2;  // the caller's line

struct DoorState {
  bool PagingOn = false;
  std::uint8_t LineCounter = 1;
  std::uint8_t ScreenRows = 25;
  bool TimeWarningGiven = false;
  std::int32_t SecondsAllowed = 0;
  EventRecord NextEvent{"00:00", 1, ""};
  EventRecord LastEvent{"xx:xx", 0, ""};
  std::uint8_t StatusPage = 1;
  std::uint8_t KeySource = 0;
  std::optional<std::uint16_t> LastTickMinute;  // unset: the first watchdog pass ticks
  bool ForcedLogoffPending = false;
  bool StopDisplay = false;
  bool DisplayAbort = false;
  std::uint8_t InfoPageCounter = 0;
};

// One string-table block: `Slots` entries of 256 bytes (a length byte and 255 characters).
// Its memory comes cleared from the host, page by page: a block made without initializing
// (`new StringBlock<N>`) reads as zeros and costs nothing until a slot is written.
template <std::size_t Slots>
struct StringBlock {
  std::array<std::array<std::uint8_t, 256>, Slots> slots;

  static void* operator new(std::size_t size) { return dos::AllocateZeroed(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    dos::FreeZeroed(block, size);
  }
};

struct MciEntry {
  text::Str text;
  std::unique_ptr<MciEntry> next;
};

struct DoorObject {
  std::unique_ptr<MciEntry> mci_head;
  std::unique_ptr<StringBlock<50>> block1;  // entries 1..50
  std::unique_ptr<StringBlock<49>> block2;  // entries 51..99
  std::unique_ptr<StringBlock<51>> block3;  // entries 100..150
  std::unique_ptr<StringBlock<50>> block4;  // entries 151..200
  std::unique_ptr<DoorState> state;
  // The blocks hold only zeros, as they were made: a load may leave the slot of an empty
  // record unwritten (it reads the same).
  bool blocks_cleared = false;
};

}  // namespace kit
