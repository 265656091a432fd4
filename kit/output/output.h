// The one output path: every text goes to the caller and to the sysop's screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

void Print(DoorRun& run, const text::Str& s);
void PrintLn(DoorRun& run, const text::Str& s);
void PrintPlain(DoorRun& run, const text::Str& s);
void PrintPlainLn(DoorRun& run, const text::Str& s);
void PrintLocal(DoorRun& run, const text::Str& s);
// Text someone typed (a chat line, a word the chat's wrap carries), shown on both screens
// and sent as Print would, but as it stands: an @ or a Ctrl-A in it is a character, never
// a code.
void PrintTyped(DoorRun& run, const text::Str& s);
// The same on the local screen only, in the colours the last PrintLocal set.
void PrintLocalTyped(DoorRun& run, const text::Str& s);
void EchoLocal(DoorRun& run, const text::Str& s);
void CursorLeft(DoorRun& run, std::int16_t count);
void CursorRight(DoorRun& run, std::int16_t count);
void GotoXY(DoorRun& run, std::int16_t column, std::int16_t row);
void EraseBack(DoorRun& run, std::uint8_t count);
void EnterPrompt(DoorRun& run);
void MorePrompt(DoorRun& run);

// Texts shown one after the other whose bytes for the caller are held and go out together
// (a display file's block): each shows on the sysop's screen at once, as PrintTyped,
// Print and PrintLn show it, and the caller gets the same bytes in the same order. Before
// anything that may send or wait on its own (a text's codes, the more-prompt) what is held
// goes out. Send it before the door may end (a caller found gone) and at the end.
class HeldOutput {
 public:
  explicit HeldOutput(DoorRun& run) : run_(run) {}
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // PrintTyped of characters that hold no carriage return.
  void Typed(std::string_view s);
  // Print.
  void Print(const text::Str& s);
  // PrintLn of an empty text.
  void LineEnd();
  // What is held goes to the caller now.
  void Send();

 private:
  DoorRun& run_;
  std::string held_;
};

}  // namespace kit
