#include "kit/output/status_bar.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "kit/core/event_text.h"
#include "kit/output/output.h"
#include "platform/pc/text_video.h"
#include "platform/pc/video_bios.h"
#include "text/text_helpers.h"

namespace kit {

namespace {

using text::FitText;
using text::Str;

constexpr int kColumns = pc::TextVideo::kColumns;
constexpr int kBarRows = kStatusBarRows;
constexpr std::uint8_t kCursorOffLine = 0x26;  // bit 5 switches the cursor off

pc::VideoBios Bios(DoorRun& run) {
  return pc::VideoBios(run.machine.video);
}

// Background 1 and foreground 15 give 1 * 16 + 15 = 31, which is 1Fh.
std::uint8_t NormalAttr(const BoardConfig& config) {
  return static_cast<std::uint8_t>(config.BarBackground() * 16 + config.BarForeground());
}

// The bar background with the blink bit: blinking text in the alert colour.
std::uint8_t AlertAttr(const BoardConfig& config) {
  // For backgrounds 0 to 7 the added 8 ends up as bit 7: background 1 with foreground 12 gives 9 *
  // 16 + 12 = 156, 9Ch.
  return static_cast<std::uint8_t>((config.BarBackground() + 8) * 16 + config.BarAlertForeground());
}

Str Flag(bool on, char letter) {
  // In ASCII a small letter lies 32 above its capital: 'A' is 65, 'a' is 97.
  return Str::Of(on ? letter : static_cast<char>(letter + 32));
}

Str Row1(DoorRun& run) {
  const DoorInfo& info = run.info;
  // " User:" takes 6 columns, so the name starts at column 7; DrawStatusBar depends on that when
  // it repaints the name.
  Str row = " User:" + FitText(info.UserName(), 30, true) +
            "     Time:" + text::LongToStr(info.SecondsLeft() / 60, 10) + "        Flags: [";
  row += Flag(info.GraphicsMode() == "ANS", 'A');
  row += Flag(info.FlagS(), 'S');
  row += Flag(info.SysopAvailableFlag(), 'C');
  row += Flag(info.CaptureOn(), 'Q');
  row += Flag(info.FlagF() || info.FlagF2(), 'F');
  row += "-] ";
  return row;
}

// Free memory in kilobytes, "k", cut or padded to 10.
Str Memory(DoorRun& run) {
  std::uint32_t kb = std::min<std::uint32_t>(run.host.FreeMemoryKb(), INT32_MAX);
  return FitText(text::LongToStr(static_cast<std::int32_t>(kb), 0) + "k", 10, true);
}

Str Location(DoorRun& run) {
  return " Location:" + FitText(run.info.UserLocation(), 30, true);
}

Str Spaces(std::size_t n) {
  return Str::Repeat(' ', n);
}

// Bytes as a whole number, then the file count in brackets, cut or padded to 16.
Str Transfer(double bytes, std::int32_t files) {
  return FitText(text::RealToStr(bytes, 0) + "(" + text::LongToStr(files, 0) + ")", 16, true);
}

// Each page is laid out to 80 columns, so it covers the page drawn before it without a clear. Page
// 2, for example: 40 for the location, then twice 4 for the label and 16 for the figures.
Str Row2(DoorRun& run) {
  const DoorInfo& info = run.info;
  switch (run.state().StatusPage) {
    case 1:
      return Location(run) + " Heap memory: " + Memory(run) + Spaces(16);
    case 2:
      return Location(run) + " UL:" + Transfer(info.BytesUp(), info.Uploads()) +
             " DL:" + Transfer(info.BytesDown(), info.Downloads());
    case 3:
      return Location(run) + " Next event:" + FitText(NextEventText(run), 28, true);
    case 4:
      return Location(run) + " ConfAxx: [" + FitText(info.AccessGroup(), 3, true) +
             "] Securitylevel: [" + text::IntToStr(info.Security(), 3) + "]    ";
    case 9:
      return " Hidden: " + Str(info.Hidden() ? "Yes" : "No ") +
             " Lines:" + text::IntToStr(info.PageLength(), 3) + Spaces(58);
    case 10:
      return " Password:" + FitText(text::UpperCase(info.Password()), 30, true) +
             " Heap memory: " + Memory(run) + Spaces(16);
    case kIncomingCallPage:
      return " INCOMMING CALL!" + Spaces(24) + " Heap memory: " + Memory(run) + Spaces(16);
    default:
      return Location(run) + Spaces(23) + Memory(run) + Spaces(7);
  }
}

// Column and row count from the current window, so they are screen positions only while the window
// starts at 1,1.
void WriteAt(DoorRun& run, int column, int row, std::uint8_t attr, const Str& s) {
  run.machine.console.GotoXY(column, row);
  StatusBarWrite(run, attr, s);
}

// The door may count more rows than the adapter shows (50 after Alt-M on a 25-row
// screen); the console would refuse such a window and the bar would land inside the text
// window, so the bar's window ends at the adapter's last row.
int BarWindowBottom(DoorRun& run) {
  return std::min<int>(run.state().ScreenRows, run.machine.video.rows());
}

}  // namespace

void SetBlinkMode(DoorRun& run, bool blink) {
  Bios(run).SetBlink(blink);
}
void ShowCursor(DoorRun& run) {
  Bios(run).SetCursorShape(5, 6);
}
void HideCursor(DoorRun& run) {
  Bios(run).SetCursorShape(kCursorOffLine, 7);
}

namespace {

// The common case, a window as wide as the screen with the cursor inside it: the cells
// up to column 80 in one run, the cursor after them (on column 80 once that is written),
// as the cell-by-cell write leaves them.
bool WriteAcrossScreen(pc::Console& c, pc::TextVideo& video, std::uint8_t attr, const Str& s) {
  const int col = video.cursor_col();
  const int row = video.cursor_row();
  if (c.window_right() != kColumns || c.WhereX() < 1 || c.WhereY() < 1 || row > c.window_bottom() ||
      col > kColumns || row > video.rows())
    return false;
  if (s.empty()) return true;
  const std::string_view chars = s.view();
  const int n = std::min<int>(static_cast<int>(chars.size()), kColumns - col + 1);
  video.PutRun(col, row, chars.substr(0, static_cast<std::size_t>(n)), attr);
  video.SetCursor(std::min(col + n, kColumns), row);
  return true;
}

}  // namespace

void StatusBarWrite(DoorRun& run, std::uint8_t attr, const Str& s) {
  pc::Console& c = run.machine.console;
  if (WriteAcrossScreen(c, run.machine.video, attr, s)) return;
  pc::VideoBios bios = Bios(run);
  int x = c.WhereX();
  int y = c.WhereY();
  for (unsigned char ch : s) {
    if (c.window_left() + x - 1 > kColumns) break;
    bios.WriteCharAttr(ch, attr, 1);
    c.GotoXY(++x, y);  // ignored past the window's edge; the next cell is then not shown
  }
}

void DrawStatusBar(DoorRun& run) {
  // Hidden while the cursor is used for writing; both ways out show it again.
  HideCursor(run);
  if (!run.info.StatusBarShown()) {
    ShowCursor(run);
    return;
  }
  pc::Console& c = run.machine.console;
  std::uint8_t colours = c.text_attr();
  // Relative to the caller's window, and read before Window moves the cursor.
  int x = c.WhereX();
  int y = c.WhereY();
  int rows = BarWindowBottom(run);
  std::uint8_t normal = NormalAttr(run.config);
  std::uint8_t alert = AlertAttr(run.config);

  c.Window(1, 1, kColumns, rows);
  SetBlinkMode(run, true);
  WriteAt(run, 1, 1, normal, Row1(run));
  WriteAt(run, 1, 2, normal, Row2(run));
  if (run.state().StatusPage == kIncomingCallPage) {
    // Goes over the same 16 characters that Row2 has just written in the normal colour.
    WriteAt(run, 1, 2, alert, " INCOMMING CALL!");
    SetBlinkMode(run, true);
  }
  c.GotoXY(7, 1);
  if (run.info.PageRequest()) {
    StatusBarWrite(run, alert, FitText(run.info.UserName(), 30, true));
    SetBlinkMode(run, true);
  }
  // Rows 1 and 2 are now outside the window, out of reach of the door's scrolling.
  c.Window(1, kBarRows + 1, kColumns, rows);

  ShowCursor(run);
  // Must follow the Window call, which would otherwise leave the cursor at the window's first
  // cell.
  c.GotoXY(x, y);
  c.SetTextAttr(colours);
}

void EraseStatusBar(DoorRun& run) {
  pc::Console& c = run.machine.console;
  std::uint8_t colours = c.text_attr();
  int rows = BarWindowBottom(run);
  c.Window(1, 1, kColumns, rows);
  // The colour code comes first and takes no columns; the 80 blanks fill one row, so the second
  // print lands on row 2.
  Str blank_row = "@X00" + Spaces(kColumns);
  PrintLocal(run, blank_row);
  PrintLocal(run, blank_row);
  if (run.info.StatusBarShown()) c.Window(1, kBarRows + 1, kColumns, rows);
  // The colour code in the blank rows changed the console's colours.
  c.SetTextAttr(colours);
}

}  // namespace kit
