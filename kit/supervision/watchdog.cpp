// The watch kept while the door waits: carrier (and the host's word that the caller is
// gone), the minute tick that runs timed events, the incoming-call alert of a local
// session, and the caller's time left.
#include "kit/supervision/watchdog.h"

#include <algorithm>
#include <limits>

#include "kit/comm/comm.h"
#include "kit/comm/shutdown.h"
#include "kit/core/string_table.h"
#include "kit/files/display_file.h"
#include "kit/output/output.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/events.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr int kAlertPasses = 10;
// On the PC each pass cost real time (the BIOS calls, the keyboard's light commands), and
// the key loop ran the watch again at once: the tone sounded and the border and lights
// flashed for as long as the ring lasted. A pass here lasts this long, so the border
// visibly flashes, the light visibly runs and the tone is on throughout the burst.
constexpr std::uint32_t kAlertPassMs = 50;
constexpr std::uint16_t kAlertToneHz = 100;
constexpr std::uint8_t kBorderFlash = 255;
constexpr std::int32_t kWarningSeconds = 180;
constexpr std::int16_t kTimeWarningString = 200;
// The clock shows hundredths cut, not rounded: a wait aimed this far past the minute's
// start ends inside the new minute.
constexpr double kPastTheMinuteMs = 5;

text::Str TextDir(DoorRun& run) {
  return run.config.TextDir(run.info.Language());
}

// Carrier is watched only on a node with a port speed and a caller on the line; the
// host's hang-up or termination signal ends any run, a local one too.
void WatchCarrier(DoorRun& run) {
  if (CallerLost(run)) CloseDoor(run, 0, "Lost carrier", true);
}

void RunDueEvent(DoorRun& run, const text::Str& now_hm) {
  DoorState& state = run.state();
  if (state.NextEvent.time.view() != now_hm.view() || state.LastEvent.time.view() == now_hm.view())
    return;
  EventAction(run);
  RunEvents(run);
  DrawStatusBar(run);
  if (state.ForcedLogoffPending) {
    DisplayFile(run, TextDir(run) + "\\LOGOFF");
    CloseDoor(run, 0, "Forced logoff", true);
  }
}

// The watch, the caller's time left and the key loops' inactivity count all move on
// clock-minute changes: a waiting door has nothing to do on its own before the next one.
void ActByNextMinute(DoorRun& run, const dos::DateTime& now) {
  double ms = (60 - now.second) * 1000.0 - now.hundredths * 10.0 + kPastTheMinuteMs;
  run.machine.ActWithinMs(ms);
}

// The event check runs on the first pass of each clock minute. The minute is noted before
// the event runs, so a key wait inside the event (a more-prompt of its file) does not tick again.
void MinuteTick(DoorRun& run) {
  dos::DateTime now = run.machine.Now();
  ActByNextMinute(run, now);
  auto minute = static_cast<std::uint16_t>(now.minute);
  std::optional<std::uint16_t>& last = run.state().LastTickMinute;
  if (last && *last == minute) return;
  last = minute;
  RunDueEvent(run, text::TimeHM(now));
}

// Lights by pass: Caps, then Scroll, then Num, each switching the previous one off.
void AlertLights(DoorRun& run, int pass) {
  switch (pass % 3) {
    case 1:
      SetCapsLight(run, true);
      SetNumLight(run, false);
      break;
    case 2:
      SetScrollLight(run, true);
      SetCapsLight(run, false);
      break;
    default:
      SetNumLight(run, true);
      SetScrollLight(run, false);
      break;
  }
}

void FlashAlert(DoorRun& run) {
  for (int pass = 1; pass <= kAlertPasses; ++pass) {
    SetBorderColor(run, pass % 2 == 0 ? kBorderFlash : 0);
    if (run.config.AlertTone()) run.machine.speaker.Sound(kAlertToneHz);
    AlertLights(run, pass);
    run.machine.DelayMs(kAlertPassMs);
    // A key, or the host's word that the caller is gone, ends the burst after this pass.
    bool key_waiting = run.machine.keyboard.KeyPressed() || run.host.CallerGone();
    run.machine.speaker.NoSound();
    if (key_waiting) break;
  }
}

void IncomingCallAlert(DoorRun& run) {
  if (!run.info.LocalOnly() || !ComRinging(run) || !run.config.WatchRing()) return;
  run.state().StatusPage = kIncomingCallPage;
  DrawStatusBar(run);
  if (run.config.AlertFlash()) FlashAlert(run);
  SetBorderColor(run, 0);
  SetCapsLight(run, false);
  SetScrollLight(run, false);
  SetNumLight(run, false);
}

void SetLight(DoorRun& run, std::uint8_t bit, bool on) {
  pc::BiosKeyboard& keyboard = run.machine.keyboard;
  std::uint8_t flags = keyboard.flags();
  keyboard.SetFlags(on ? flags | bit : flags & ~bit);
}

// Time allowed less time used, held to the 32-bit range: a start time that cannot be read
// counts as the longest time used and must never wrap round to time left.
std::int32_t SecondsLeft(std::int32_t allowed, std::int32_t elapsed) {
  std::int64_t left = static_cast<std::int64_t>(allowed) - elapsed;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

[[noreturn]] void TimeExpired(DoorRun& run) {
  DisplayFilePlain(run, TextDir(run) + "\\NOTIME");
  CloseDoor(run, 0, "Usertime expired", true);
}

// The time used moves on once a second, and the key loops ask at every pass: the count
// is made again only when the second, the start or the time allowed has changed.
struct LastCount {
  int hour = -1, minute = -1, second = -1;
  text::Str enter;
  std::int32_t allowed = 0;
  std::int32_t left = 0;
};
thread_local LastCount last_count;

std::int32_t CountSecondsLeft(const dos::DateTime& now, const text::Str& enter,
                              std::int32_t allowed) {
  LastCount& last = last_count;
  if (last.hour == now.hour && last.minute == now.minute && last.second == now.second &&
      last.allowed == allowed && last.enter == enter)
    return last.left;
  std::int32_t left = SecondsLeft(allowed, text::SecondsBetween(enter, text::TimeStr(now)));
  last = {now.hour, now.minute, now.second, enter, allowed, left};
  return left;
}

}  // namespace

std::int32_t UpdateSecondsLeft(DoorRun& run) {
  std::int32_t left =
      CountSecondsLeft(run.machine.Now(), run.info.EnterTime(), run.state().SecondsAllowed);
  run.info.SetSecondsLeft(left);
  return left;
}

bool Watchdog(DoorRun& run) {
  bool local_key = run.machine.keyboard.KeyPressed();
  WatchCarrier(run);
  MinuteTick(run);
  IncomingCallAlert(run);
  return local_key;
}

void CheckTimeLeft(DoorRun& run) {
  DoorState& state = run.state();
  std::int32_t left = UpdateSecondsLeft(run);
  if (left < 1) TimeExpired(run);
  if (left < kWarningSeconds && !state.TimeWarningGiven) {
    // Marked first: the warning's own output may wait at a more-prompt, which checks again.
    state.TimeWarningGiven = true;
    PrintLn(run, "");
    PrintLn(run, GetStr(run, kTimeWarningString));
    Print(run, " ");
  }
}

void WatchSendHold(DoorRun& run) {
  if (UpdateSecondsLeft(run) < 1) {
    // The NOTIME file and the hang-up text go out as far as the line takes them.
    run.line_hold.sends_wait = false;
    TimeExpired(run);
  }
}

void SetBorderColor(DoorRun& run, std::uint8_t colour) {
  run.machine.video.SetBorder(colour);
}

void SetCapsLight(DoorRun& run, bool on) {
  SetLight(run, pc::BiosKeyboard::kCapsLock, on);
}
void SetNumLight(DoorRun& run, bool on) {
  SetLight(run, pc::BiosKeyboard::kNumLock, on);
}
void SetScrollLight(DoorRun& run, bool on) {
  SetLight(run, pc::BiosKeyboard::kScrollLock, on);
}

}  // namespace kit
