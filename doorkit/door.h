// The door kit for door authors: one header for a whole door. kit/README.md lists the
// calls it gives; docs/writing-a-door.md shows a first door.
#pragma once

#include "doorkit/run_door.h"
#include "kit/comm/shutdown.h"
#include "kit/core/door_end.h"
#include "kit/core/door_run.h"
#include "kit/core/string_table.h"
#include "kit/files/display_file.h"
#include "kit/input/input.h"
#include "kit/input/key_press.h"
#include "kit/input/screen_size.h"
#include "kit/output/output.h"
#include "kit/run/caller.h"
#include "kit/run/startup.h"
#include "text/pstring.h"
#include "text/utf8_text.h"

/// \file
/// The one header of the door kit. A door is a `main` that calls kit::RunDoor with a body;
/// the body starts with kit::DoorStartup and ends with kit::DoorDone:
///
/// \code
/// #include <doorkit/door.h>
///
/// int main(int argc, char** argv) {
///   return kit::RunDoor(argc, argv, {"hello", "1.0", "Greets the caller."}, [](kit::DoorRun& run)
///   {
///     kit::DoorStartup(run);
///     kit::PrintLn(run, "@X0EHello, @USERNAME@!@X07");
///     kit::DoorDone(run);
///   });
/// }
/// \endcode
///
/// Texts are text::Str: at most 255 bytes of the PC's character set (code page 437), cut
/// silently at 255. A string literal, a std::string and a std::string_view convert to it
/// as they are, byte for byte; text::FromUtf8 turns UTF-8 (a door's own source file) into
/// the PC's bytes. Every call takes the door run first.

/// \namespace kit
/// The door kit: start-up and ending, output to the caller and the sysop's screen, key
/// and line input, display files, the board's strings and the caller's fields.

/// \namespace text
/// Texts of the PC's character set and the helpers around them.

/// \struct kit::DoorRun
/// One run of the door: the board's records, the caller's record, the working state and
/// the emulated PC the door runs on. kit::RunDoor makes it and hands it to the body; every
/// call of the kit takes it first. A door keeps its own state in its own variables.

/// \fn void kit::DoorStartup(DoorRun& run)
/// Starts the door: reads the board's files (KORVEX, or the built-in board when a drop
/// file alone starts the door), the caller (the board's caller record or the drop file),
/// opens the caller's line and draws the sysop's status bar. A start that cannot be made
/// (no node, a missing or unreadable file, a bad drop file) ends the program here with
/// exit code 1 and one line on standard error. Call it first in the door's body.

/// \fn void kit::DoorDone(DoorRun& run)
/// The door's normal end: the door's working state is released and the capture file and
/// the serial port closed, with the caller still on line for the board. Call it last in
/// the body; kit::RunDoor then returns 0.

// Doxygen reads the declaration from the first line whole.
// clang-format off
/// \fn void kit::CloseDoor(DoorRun& run, std::uint8_t code, const text::Str& reason, bool sendHangUpText)
/// Ends the door at once with exit code `code`, never returning: with `sendHangUpText`
/// the board's hang-up text is sent and the caller hung up, the line is closed, and
/// `reason` is shown on the local screen and written on standard error. The kit itself
/// ends this way on a lost carrier, when the caller's time is up and on the sysop's
/// hang-up key.
// clang-format on

/// \fn void kit::Print(DoorRun& run, const text::Str& s)
/// Sends `s` to the caller and shows it on the sysop's screen, after expanding the
/// board's \@-codes (\@X1F colours, \@CLS\@, \@USERNAME\@ and the other macros). Colours
/// and cursor moves reach the caller as ANSI when the caller has ANSI graphics.

/// \fn void kit::PrintLn(DoorRun& run, const text::Str& s)
/// As kit::Print, then a new line (and a more-prompt once the caller's page is full).

/// \fn void kit::PrintPlain(DoorRun& run, const text::Str& s)
/// Sends `s` to the caller and shows it locally as it stands: no @-codes expanded.

/// \fn void kit::PrintPlainLn(DoorRun& run, const text::Str& s)
/// As kit::PrintPlain, then a new line.

/// \fn void kit::PrintTyped(DoorRun& run, const text::Str& s)
/// Text someone typed, shown on both screens as it stands: an `@` in it is a character,
/// never a code. Use it for every text a caller gave.

/// \fn void kit::PrintLocal(DoorRun& run, const text::Str& s)
/// Shows `s` on the sysop's screen only (its \@X colour codes applied); the caller sees
/// nothing.

/// \fn void kit::GotoXY(DoorRun& run, std::int16_t column, std::int16_t row)
/// Moves the cursor of both screens to `column`, `row` (from 1, 1 at the top left).

/// \fn void kit::EnterPrompt(DoorRun& run)
/// Shows the board's "press Enter" prompt (text 71 of its string table) and waits for a
/// key.

/// \fn std::uint8_t kit::GetKey(DoorRun& run)
/// Waits for a key from the caller or the sysop and returns it: a character of the PC's
/// set, 13 for Enter, 8 for Backspace. While it waits the kit keeps its watch (carrier,
/// the caller's time, inactivity, the board's timed events) and answers the sysop's
/// function keys. A caller's escape sequence (an arrow key) and ESC itself give 0.

/// \fn std::uint8_t kit::WaitKey(DoorRun& run)
/// Waits for the next byte from either keyboard, as it arrives, with the watch kept as
/// kit::GetKey keeps it. An extended key of the sysop's keyboard gives 0.

/// \fn bool kit::KeyWaiting(DoorRun& run)
/// Whether a key is waiting, from the caller or the sysop, without taking it; keeps the
/// watch once. For loops that do something between keys (an animation, a clock).

/// \fn text::Str kit::InputLine(DoorRun& run, std::int16_t maxLength)
/// Reads a line of at most `maxLength` characters (at most 255), echoed to both screens
/// as it is typed, Backspace taking the last one back; Enter ends it and moves to the
/// next line. Returns the text without the Enter.

/// \fn text::Str kit::InputField(DoorRun& run, std::int16_t maxLength)
/// As kit::InputLine, but the cursor stays at the end of the field after Enter.

/// \fn bool kit::DisplayFile(DoorRun& run, const text::Str& name)
/// Shows a display file to both sides: `name` without its extension, the file chosen by
/// the caller's graphics (`.ANS` for ANSI, `.ASC` for plain text), its @-codes expanded
/// and a more-prompt at each full page. Answers whether the file could be opened.

/// \fn bool kit::DisplayFilePlain(DoorRun& run, const text::Str& name)
/// As kit::DisplayFile, the file `name` shown as it stands, line by line.

/// \fn text::Str kit::GetStr(DoorRun& run, std::int16_t index)
/// Text `index` (1..200) of the board's string table, as the board's sysop set it; empty
/// when the board has none there.

/// \typedef text::Str
/// A text of the kit: at most 255 bytes of the PC's character set, cut silently at 255
/// by every way of putting more into it. Converts from a string literal, std::string and
/// std::string_view as they are; `.view()` and `.str()` give the bytes back; `+` joins.
