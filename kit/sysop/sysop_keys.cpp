// The sysop-key dispatch: one entry per scan code, with the handler each key reader runs
// (a prompt, the line chat, the split chat). A key without a handler in a reader comes
// back as its scan code, finished, and unused.
#include "kit/sysop/sysop_keys.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "kit/comm/shutdown.h"
#include "kit/output/capture.h"
#include "kit/output/output.h"
#include "kit/output/screen_save.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/chat.h"
#include "kit/sysop/local_file_view.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/text_video.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

using SysopKeyHandler = SysopKeyResult (*)(DoorRun& run, std::uint8_t scan);

struct SysopKeyEntry {
  SysopKeyHandler prompt = nullptr;      // at a prompt (GetKey; ReadKeyPress but the arrows)
  SysopKeyHandler line_chat = nullptr;   // in the line chat (ChatGetKey)
  SysopKeyHandler split_chat = nullptr;  // in the split chat
};

constexpr std::uint8_t kMacroBeforeShiftF1 = pc::scan::kShiftF1 - 1;
constexpr std::uint8_t kPageBeforeAlt1 = pc::scan::kAlt1 - 1;

using text::kCr, text::kEsc;
constexpr std::int32_t kTimeStepSeconds = 300;
constexpr int kBarRows = kStatusBarRows;
constexpr int kColumns = pc::TextVideo::kColumns;
// Alt-I steps through pages 17..22, then page 1.
constexpr std::uint8_t kFirstInfoPage = 17, kLastInfoStep = 5;

constexpr SysopKeyResult Done(std::uint8_t key = 0) {
  return {key, true};
}
// The action has run; the prompt waits for another key.
constexpr SysopKeyResult WaitOn() {
  return {0, false};
}

// The key has done its work (or none): the reader returns 0.
SysopKeyResult Swallow(DoorRun&, std::uint8_t) {
  return Done();
}

SysopKeyResult ChatF1(DoorRun& run, std::uint8_t) {
  LineChat(run, 1);
  return Done(kCr);
}

SysopKeyResult ChatF2(DoorRun& run, std::uint8_t) {
  LineChat(run, 2);
  return Done(kCr);
}

SysopKeyResult ChatF3(DoorRun& run, std::uint8_t) {
  SplitChat(run);
  return Done(kCr);
}

// F1 inside a chat ends it, as the sysop's ESC does.
SysopKeyResult EndChat(DoorRun&, std::uint8_t) {
  return Done(kEsc);
}

// The door may count more rows than the adapter shows (50 after Alt-M on a 25-row
// screen); the console refuses a window beyond the adapter, so it ends at its last row, as
// the status bar's does.
int WindowBottom(DoorRun& run) {
  return std::min<int>(run.state().ScreenRows, run.machine.video.rows());
}

// The window gains or loses the bar's two rows; the cursor keeps its place on the screen.
void ToggleStatusBarAction(DoorRun& run) {
  pc::Console& console = run.machine.console;
  const int x = console.WhereX();
  const int y = console.WhereY();
  const int rows = WindowBottom(run);
  if (run.info.StatusBarShown()) {
    run.info.SetBool(DoorInfo::kStatusBarShown, false);
    run.state().LineCounter = 0;
    EraseStatusBar(run);
    console.Window(1, 1, kColumns, rows);
    console.GotoXY(x, y + kBarRows);
  } else {
    run.info.SetBool(DoorInfo::kStatusBarShown, true);
    run.state().LineCounter = kBarRows;
    console.Window(1, kBarRows + 1, kColumns, rows);
    DrawStatusBar(run);
    console.GotoXY(x, y - kBarRows);
  }
}

void ToggleGraphicsMode(DoorRun& run) {
  const bool ansi = text::UpperCase(run.info.GraphicsMode()) == "ANS";
  run.info.SetStr(DoorInfo::kGraphicsMode, ansi ? "ASC" : "ANS");
}

void NextInfoPage(DoorRun& run) {
  DoorState& state = run.state();
  if (state.InfoPageCounter <= kLastInfoStep) {
    state.StatusPage = static_cast<std::uint8_t>(state.InfoPageCounter + kFirstInfoPage);
  } else {
    state.InfoPageCounter = 0;
    state.StatusPage = 1;
  }
  ++state.InfoPageCounter;
}

// Time changes are checked at once: taking the last minutes away ends the run here.
void ChangeTime(DoorRun& run, std::int32_t seconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t allowed = std::int64_t{run.state().SecondsAllowed} + seconds;
  run.state().SecondsAllowed = static_cast<std::int32_t>(std::clamp(allowed, kMin, kMax));
  CheckTimeLeft(run);
  DrawStatusBar(run);
}

// Handlers named for their action; the reader column decides whether the prompt waits on.
template <void (*Action)(DoorRun&)>
SysopKeyResult WaitOnAfter(DoorRun& run, std::uint8_t) {
  Action(run);
  return WaitOn();
}

template <void (*Action)(DoorRun&)>
SysopKeyResult DoneAfter(DoorRun& run, std::uint8_t) {
  Action(run);
  return Done();
}

template <std::size_t kOffset>
void ToggleFlag(DoorRun& run) {
  run.info.SetBool(kOffset, !run.info.Bool(kOffset));
}

void ToggleDisplayAbort(DoorRun& run) {
  run.state().DisplayAbort = !run.state().DisplayAbort;
  DrawStatusBar(run);
}

void ShowNextInfoPage(DoorRun& run) {
  NextInfoPage(run);
  DrawStatusBar(run);
}

void AddTime(DoorRun& run) {
  ChangeTime(run, kTimeStepSeconds);
}

void TakeTime(DoorRun& run) {
  ChangeTime(run, -kTimeStepSeconds);
}

// The split chat's capture switch shows its new state on the bar at once.
void ToggleCaptureOnBar(DoorRun& run) {
  ToggleCapture(run);
  DrawStatusBar(run);
}

// The view covers the split chat's frame: the frame comes back after it.
void LocalFileViewInSplitChat(DoorRun& run) {
  LocalFileView(run);
  ShowSplitChatFrame(run);
}

void SysopHangUp(DoorRun& run) {
  CloseDoor(run, 0, "Sysop hangup.", true);
}

// The caller goes back to the board with the line up.
void SysopExit(DoorRun& run) {
  CloseDoor(run, 100, "Sysop exit.", false);
}

SysopKeyResult SelectPage(DoorRun& run, std::uint8_t scan) {
  run.state().StatusPage = static_cast<std::uint8_t>(scan - kPageBeforeAlt1);
  return WaitOn();
}

SysopKeyResult SelectPageInChat(DoorRun& run, std::uint8_t scan) {
  SelectPage(run, scan);
  return Done();
}

SysopKeyResult PrintMacro(DoorRun& run, std::uint8_t scan) {
  Print(run, run.config.Macro(scan - kMacroBeforeShiftF1));
  return Done();
}

using SysopKeyTable = std::array<SysopKeyEntry, 256>;

// Keys that act the same at a prompt and in the line chat: at a prompt they wait on, in the
// chat they end the read with 0.
template <void (*Action)(DoorRun&)>
constexpr void Both(SysopKeyTable& t, std::uint8_t scan) {
  t[scan].prompt = WaitOnAfter<Action>;
  t[scan].line_chat = DoneAfter<Action>;
}

constexpr SysopKeyTable BuildTable() {
  SysopKeyTable t{};
  t[pc::scan::kF1] = {ChatF1, EndChat, EndChat};
  t[pc::scan::kF2].prompt = ChatF2;
  t[pc::scan::kF3].prompt = ChatF3;
  Both<ToggleStatusBarAction>(t, pc::scan::kF10);
  Both<ToggleGraphicsMode>(t, pc::scan::kAltA);
  Both<ToggleFlag<DoorInfo::kSysopAvailable>>(t, pc::scan::kAltC);
  t[pc::scan::kF7].prompt = WaitOnAfter<ToggleFlag<DoorInfo::kSysopAvailable>>;
  t[pc::scan::kAltS].line_chat = DoneAfter<ToggleFlag<DoorInfo::kFlagS>>;
  Both<ToggleFlag<DoorInfo::kFlagF>>(t, pc::scan::kAltF);
  t[pc::scan::kAltG].prompt = WaitOnAfter<ToggleDisplayAbort>;
  t[pc::scan::kAltI].prompt = WaitOnAfter<ShowNextInfoPage>;
  t[pc::scan::kAltM].prompt = WaitOnAfter<ToggleScreenRows>;
  for (int scan = pc::scan::kAlt1; scan <= pc::scan::kAlt0; ++scan)
    t[scan] = {SelectPage, SelectPageInChat};
  Both<ToggleCapture>(t, pc::scan::kAltQ);
  t[pc::scan::kAltQ].split_chat = DoneAfter<ToggleCaptureOnBar>;
  t[pc::scan::kAltR].split_chat = DoneAfter<ShowSplitChatFrame>;
  t[pc::scan::kAltV] = {DoneAfter<LocalFileView>, DoneAfter<LocalFileView>,
                        DoneAfter<LocalFileViewInSplitChat>};
  t[pc::scan::kPgUp] = {DoneAfter<AddTime>, DoneAfter<AddTime>};
  t[pc::scan::kPgDn] = {DoneAfter<TakeTime>, DoneAfter<TakeTime>};
  t[pc::scan::kAltH] = {DoneAfter<SysopHangUp>, DoneAfter<SysopHangUp>};
  t[pc::scan::kAltX] = {DoneAfter<SysopExit>, DoneAfter<SysopExit>};
  for (int scan = pc::scan::kShiftF1; scan <= pc::scan::kCtrlF10; ++scan)
    t[scan] = {PrintMacro, PrintMacro};
  for (std::uint8_t arrow : {pc::scan::kUp, pc::scan::kDown, pc::scan::kLeft, pc::scan::kRight})
    t[arrow].prompt = Swallow;
  return t;
}

constexpr SysopKeyTable kTable = BuildTable();

SysopKeyHandler HandlerFor(const SysopKeyEntry& entry, SysopKeyReader reader) {
  switch (reader) {
    case SysopKeyReader::kGetKey:
      return entry.prompt;
    case SysopKeyReader::kKeyPress:
      // A prompt swallows the arrows; a door's own reader leaves them to the door.
      return entry.prompt == Swallow ? nullptr : entry.prompt;
    case SysopKeyReader::kChatGetKey:
      return entry.line_chat;
    case SysopKeyReader::kSplitChat:
      return entry.split_chat;
  }
  return nullptr;
}

}  // namespace

SysopKeyResult SysopKeyDispatch(DoorRun& run, std::uint8_t scan, SysopKeyReader reader) {
  SysopKeyHandler handler = HandlerFor(kTable[scan], reader);
  if (!handler) return {scan, true, false};
  return handler(run, scan);
}

// Taken out of the keyboard buffer wherever they wait there: keys typed before them stay
// for the prompt that reads them.
void ServeClosingKeys(DoorRun& run) {
  for (std::uint8_t scan : {pc::scan::kAltH, pc::scan::kAltX}) {
    if (run.machine.keyboard.TakeExtendedKey(scan))
      SysopKeyDispatch(run, scan, SysopKeyReader::kGetKey);
  }
}

// No board of today reads the door's keyboard after it ends: a sysop key left for it would
// be lost, so the door answers the page itself.
bool AnswerPageKey(DoorRun& run) {
  pc::BiosKeyboard& keyboard = run.machine.keyboard;
  const std::optional<std::uint8_t> scan = keyboard.PeekExtendedScan();
  if (!scan || !kTable[*scan].prompt || !keyboard.TakeExtendedKey(*scan)) return false;
  SysopKeyDispatch(run, *scan, SysopKeyReader::kGetKey);
  DrawStatusBar(run);
  return true;
}

}  // namespace kit
