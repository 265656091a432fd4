// The one output path: every text goes to the sysop's screen and, unless the door runs
// local-only, to the caller; completed lines are captured and counted for the more-prompt.
#include "kit/output/output.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kit/comm/comm.h"
#include "kit/core/string_table.h"
#include "kit/output/ansi_screen.h"
#include "kit/output/capture.h"
#include "kit/output/expand_codes.h"
#include "kit/output/local_screen.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

using text::kEsc;
constexpr std::int16_t kEnterPromptEntry = 71;
constexpr std::int16_t kMorePromptEntry = 72;
constexpr std::uint8_t kPromptWidth = 78;
constexpr std::int16_t kMoreAnswerLength = 2;
// PrintLocal's position is a byte and stops below 255.
constexpr std::size_t kLocalPositionLimit = 255;
constexpr int kLocalOtherBackground = 7;
constexpr int kLocalOtherForeground = 3;

bool HasCarriageReturn(const text::Str& s) {
  return s.Contains('\r');
}

void EchoParts(DoorRun& run, const ExpandedText& parts) {
  for (const text::Str& part : parts) EchoLocal(run, part);
}

// The first part always goes out; the others only when they hold something.
void SendParts(DoorRun& run, const ExpandedText& parts) {
  ComSendText(run, parts[0]);
  if (!parts[1].empty()) ComSendText(run, parts[1]);
  if (!parts[2].empty()) ComSendText(run, parts[2]);
}

void CursorSequence(DoorRun& run, std::int16_t count, char final) {
  Print(run, text::Str::Of(kEsc) + "[" + text::IntToStr(count, 0) + final);
}

// A colour digit of PrintLocal: capitals only.
std::optional<int> LocalDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// A text where no code may start expands to itself (in two parts when it is 255
// characters long, which draw and send the same as one).
bool HoldsNoCode(const text::Str& s) {
  return std::none_of(s.begin(), s.end(),
                      [](char c) { return MayStartCode(static_cast<unsigned char>(c)); });
}

// PrintLn's line end on the sysop's side, and the capture of the line.
void LocalLineEnd(DoorRun& run) {
  AnsiPutChar(run, '\r');
  run.machine.console.WriteLine("");
  CaptureLine(run);
}

// PrintLn's count of the line; true when the more-prompt is due.
bool CountLine(DoorRun& run) {
  DoorState& state = run.state();
  ++state.LineCounter;
  if (state.LineCounter >= run.info.PageLength() && state.PagingOn) {
    state.LineCounter = 1;
    return true;
  }
  return false;
}

}  // namespace

void Print(DoorRun& run, const text::Str& s) {
  if (HoldsNoCode(s)) return PrintTyped(run, s);
  ExpandedText parts = ExpandCodes(run, s);
  EchoParts(run, parts);
  if (HasCarriageReturn(s)) CaptureLine(run);
  if (!run.info.LocalOnly()) SendParts(run, parts);
}

void PrintLn(DoorRun& run, const text::Str& s) {
  std::optional<ExpandedText> parts;  // none: the text holds no code and stands for itself
  if (!HoldsNoCode(s)) parts = ExpandCodes(run, s);
  if (parts) {
    EchoParts(run, *parts);
  } else {
    EchoLocal(run, s);
  }
  LocalLineEnd(run);
  if (!run.info.LocalOnly()) {
    if (parts) {
      SendParts(run, *parts);
    } else {
      ComSendText(run, s);
    }
    ComSendLine(run, text::Str());
  }
  if (CountLine(run)) MorePrompt(run);
}

void PrintPlain(DoorRun& run, const text::Str& s) {
  run.machine.console.Write(s.view());
  if (run.info.CaptureOn() && HasCarriageReturn(s)) CaptureLine(run);
  if (!run.info.LocalOnly()) ComSendText(run, s);
}

void PrintPlainLn(DoorRun& run, const text::Str& s) {
  run.machine.console.WriteLine(s.view());
  ++run.state().LineCounter;
  if (run.info.CaptureOn()) CaptureLine(run);
  if (!run.info.LocalOnly()) ComSendLine(run, s);
}

// Local screen only, with the board's colour codes and @CLS@ (capitals only). Text before
// the first colour code keeps the console's current colours.
void PrintLocal(DoorRun& run, const text::Str& s) {
  pc::Console& console = run.machine.console;
  std::optional<int> background, foreground;
  std::size_t pos = 1;
  while (pos <= s.size() && pos < kLocalPositionLimit) {
    unsigned char c = s.At1(pos);
    if (c == '@' && s.Copy(pos + 1, 4) == "CLS@") {
      ClearLocalScreen(run);
      pos += 5;
    } else if (c == '@' && s.At1(pos + 1) == 'X') {
      background = LocalDigit(s.At1(pos + 2)).value_or(kLocalOtherBackground);
      foreground = LocalDigit(s.At1(pos + 3)).value_or(kLocalOtherForeground);
      pos += 4;
    } else {
      if (foreground) {
        console.TextColor(*foreground);
        console.TextBackground(*background);
      }
      console.Write(c);
      ++pos;
    }
  }
}

// Through the ANSI emulator like Print's expansion, so a colour code printed just before
// colours the text.
void PrintTyped(DoorRun& run, const text::Str& s) {
  EchoLocal(run, s);
  if (HasCarriageReturn(s)) CaptureLine(run);
  if (!run.info.LocalOnly()) ComSendText(run, s);
}

void PrintLocalTyped(DoorRun& run, const text::Str& s) {
  run.machine.console.Write(s.view());
}

void EchoLocal(DoorRun& run, const text::Str& s) {
  AnsiPutText(run, s.view());
}

void CursorLeft(DoorRun& run, std::int16_t count) {
  CursorSequence(run, count, 'D');
}

void CursorRight(DoorRun& run, std::int16_t count) {
  CursorSequence(run, count, 'C');
}

// Row first on the wire, column first in the call.
void GotoXY(DoorRun& run, std::int16_t column, std::int16_t row) {
  Print(run,
        text::Str::Of(kEsc) + "[" + text::IntToStr(row, 0) + ";" + text::IntToStr(column, 0) + "H");
}

void EraseBack(DoorRun& run, std::uint8_t count) {
  CursorLeft(run, count);
  PrintPlain(run, text::Str::Repeat(' ', count));
  CursorLeft(run, count);
}

void EnterPrompt(DoorRun& run) {
  Print(run, GetStr(run, kEnterPromptEntry) + " ");
  run.hooks.get_key(run);
  EraseBack(run, kPromptWidth);
}

void MorePrompt(DoorRun& run) {
  Print(run, GetStr(run, kMorePromptEntry) + " ");
  text::Str answer = text::UpperCase(run.hooks.input_field(run, kMoreAnswerLength));
  EraseBack(run, kPromptWidth);
  if (answer == "NS")
    run.state().PagingOn = false;
  else if (answer == "N")
    run.state().StopDisplay = true;
}

void HeldOutput::Typed(std::string_view s) {
  AnsiPutText(run_, s);
  if (!run_.info.LocalOnly()) held_.append(s);
}

void HeldOutput::Print(const text::Str& s) {
  Send();
  kit::Print(run_, s);
}

void HeldOutput::LineEnd() {
  LocalLineEnd(run_);
  if (!run_.info.LocalOnly()) held_.append(ComLineEnd(run_));
  if (CountLine(run_)) {
    Send();
    MorePrompt(run_);
  }
}

void HeldOutput::Send() {
  if (held_.empty()) return;
  ComSendRun(run_, held_);
  held_.clear();
}

}  // namespace kit
