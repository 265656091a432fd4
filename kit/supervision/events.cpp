// The board's timed events: choosing the next one from EVENTS.n, and the door's share of
// an event that has come due.
#include "kit/supervision/events.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "kit/comm/comm.h"
#include "kit/core/event_text.h"
#include "kit/core/file_lookup.h"
#include "kit/core/runtime_error.h"
#include "kit/files/display_file.h"
#include "kit/supervision/watchdog.h"
#include "platform/dos/dos_file.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::int32_t kNever = std::numeric_limits<std::int32_t>::max();

constexpr std::uint8_t kBorderEvent = 254;
constexpr std::uint8_t kBorderRed = 4;

// What a keyword does to the line's persistent flags, the action bits it adds, and
// whether it takes word 3 as its argument.
struct EventKeyword {
  std::string_view word;
  std::uint8_t set_flags;
  std::uint8_t clear_flags;
  std::uint8_t action;
  bool takes_argument;
};

constexpr std::array<EventKeyword, 10> kKeywords{{
    {"RESET", kEventStatusNo, 0xFF, kEventReset, false},  // RESET makes the flags exactly 10h
    {"OFFHOOK", 0, 0, kEventOffHook, false},
    {"LOGOFF", kEventStatusYes, kEventStatusNo, kEventLogoff, false},
    {"ONHOOK", 0, 0, kEventOnHook, false},
    {"RUNDOOR", kEventStatusYes, kEventStatusNo, kEventOnlineDoor, true},
    {"RUN", kEventStatusNo, kEventStatusYes, kEventOfflineDoor, true},
    {"TYPE", kEventStatusYes, kEventStatusNo, kEventTypeFile, true},
    {"CDPLAY", 0, 0, kEventCdPlay, true},
    {"CDSTOP", 0, 0, kEventCdStop, false},
    {"BEEP", 0, 0, kEventBeep, true},
}};

text::Str EventsPath(DoorRun& run) {
  return run.config.SystemDir() + "\\EVENTS." + text::IntToStr(run.info.Node(), 0);
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// HH:MM as the clock shows it: two digits each, hours to 23, minutes to 59.
bool IsClockTime(const text::Str& t) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u})
    if (!IsDigit(t[i])) return false;
  int hours = (t[0] - '0') * 10 + (t[1] - '0');
  int minutes = (t[3] - '0') * 10 + (t[4] - '0');
  return hours <= 23 && minutes <= 59;
}

// Seconds (whole minute steps) from now to the line's time; a time of any other length
// never comes due. Returns nullopt for a five-character time the clock never shows, which
// is no candidate at all.
std::optional<std::int32_t> Distance(const text::Str& now, const text::Str& word1) {
  if (word1.size() != 5) return kNever;
  if (!IsClockTime(word1)) return std::nullopt;
  return text::SecondsBetween(now, word1 + ":59");
}

void CheckRead(DoorRun& run, int error, const text::Str& path) {
  if (error != dos::kOk) RunTimeError(run, error, path.view());
}

bool IsComment(const text::Str& line) {
  return line.At1(1) == ';';
}

// First pass: the number of the line whose event comes soonest, a later line winning a
// tie; 0 when no line qualifies.
int ChooseLine(DoorRun& run, const text::Str& path, const text::Str& now, const text::Str& now_hm) {
  dos::TextFile file;
  CheckRead(run, file.OpenRead(run.dos, path.view()), path);
  std::int32_t best = kNever;
  int chosen = 0;
  int number = 0;
  const text::Str& last_time = run.state().LastEvent.time;
  while (!file.Eof()) {
    text::Str line;
    CheckRead(run, file.ReadLine(line), path);
    ++number;
    if (IsComment(line)) continue;
    text::Str word1 = text::ExtractWord(line, 1);
    std::optional<std::int32_t> distance = Distance(now, word1);
    if (!distance || *distance > best) continue;
    text::Str time = word1.Copy(1, 5);
    if (time.view() == last_time.view() || time.view() == now_hm.view()) continue;
    best = *distance;
    chosen = number;
  }
  file.Close();
  return chosen;
}

text::Str ReadLineNumber(DoorRun& run, const text::Str& path, int wanted) {
  dos::TextFile file;
  CheckRead(run, file.OpenRead(run.dos, path.view()), path);
  text::Str line;
  for (int number = 1; number <= wanted && !file.Eof(); ++number)
    CheckRead(run, file.ReadLine(line), path);
  file.Close();
  return line;
}

// Every keyword of the line is applied in order: the last one sets the action code, the
// persistent flags carry over, and the argument is always word 3.
void ApplyLine(EventRecord& next, const text::Str& line) {
  text::PString<5> time = text::ExtractWord(line, 1);
  std::uint8_t flags = 0;
  for (std::uint8_t w = 2;; ++w) {
    text::Str word = text::ExtractWord(line, w);
    if (word.empty()) break;
    next.time = time;
    text::Str upper = text::UpperCase(word);
    for (const EventKeyword& k : kKeywords) {
      if (upper.view() != k.word) continue;
      flags = static_cast<std::uint8_t>((flags & ~k.clear_flags) | k.set_flags);
      next.action = flags | k.action;
      if (k.takes_argument) next.argument = text::ExtractWord(line, 3);
    }
    if (w == 255) break;
  }
}

void Beep(DoorRun& run, int count) {
  constexpr std::uint16_t kBeepHz = 1000;
  for (int i = 0; i < count; ++i) {
    run.machine.DelayMs(50);
    run.machine.speaker.Sound(kBeepHz);
    run.machine.DelayMs(100);
    run.machine.speaker.NoSound();
  }
}

}  // namespace

void RunEvents(DoorRun& run) {
  text::Str path = EventsPath(run);
  if (!FileExists(run, path)) return;
  dos::DateTime now = run.machine.Now();
  int chosen = ChooseLine(run, path, text::TimeStr(now), text::TimeHM(now));
  if (chosen == 0) return;
  ApplyLine(run.state().NextEvent, ReadLineNumber(run, path, chosen));
}

void EventAction(DoorRun& run) {
  DoorState& state = run.state();
  SetBorderColor(run, kBorderEvent);
  SetBorderColor(run, kBorderRed);
  state.LastEvent = state.NextEvent;
  const EventRecord& e = state.LastEvent;
  if (e.action & kEventOffHook) ComSendText(run, run.config.OffHookCommand() + "\r");
  if (e.action & kEventOnHook) ComHangUp(run);
  if (EventLogsOff(e.action)) {
    state.ForcedLogoffPending = true;
  } else if (EventBeeps(e.action)) {
    Beep(run, text::StrToInt(e.argument));
  } else if (EventShowsFile(e.action)) {
    DisplayFile(run, run.config.TextDir(run.info.Language()) + "\\" + e.argument);
  } else if (!EventKeepsBorder(e.action)) {
    SetBorderColor(run, 0);
  }
}

}  // namespace kit
