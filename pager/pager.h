// The pager door: title screen, the caller's chat reason, and the paging animation with
// tones that calls the sysop to the keyboard.
#pragma once

#include <cstdint>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace pager {

// The pager's own state for one run.
struct PagerState {
  text::PString<45> ChatReason;
  text::PString<45> typed_reason;  // the reason as typed, for the sysop's page command
  bool PageRequested = false;
  std::uint8_t frame = 0;
};

// The 39-character title on the art's third line.
inline constexpr char kTitle[] = "NODEBELL PAGER 1.0 BY K.ORR / TIDE 2026";
static_assert(sizeof(kTitle) - 1 == 39);

// The whole program after the platform is up: returns the exit code of the normal end
// (the kit's fatal exits leave through dos::ProgramExit).
int PagerMain(kit::DoorRun& run, PagerState& pager);
void ShowTitle(kit::DoorRun& run);
void AskChatReason(kit::DoorRun& run, PagerState& pager);
void PageSysop(kit::DoorRun& run, PagerState& pager);

}  // namespace pager
