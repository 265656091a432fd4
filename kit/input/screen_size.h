// The caller's screen: its size, asked of the telnet client or of the terminal itself,
// and what the terminal shows (ANSI, UTF-8).
#pragma once

namespace kit {

struct DoorRun;

/// The caller's screen in character cells, as plain `int`s (a door lays out a screen
/// with them, as with any terminal size).
struct ScreenSize {
  int columns;  ///< characters per row
  int rows;     ///< rows on the screen
};

/// The size of the caller's screen.
///
/// On a telnet line the first call asks the client for its window size (NAWS) and waits
/// for the answer up to 500 ms; from then on every call gives the latest size the client
/// reported, a resize included. Otherwise, or when the client refuses, the first call
/// asks an ANSI caller's terminal once with a cursor-position probe (the cursor sent to
/// the far corner and put back, at most 500 ms; the answer is never seen as a key). When
/// nothing answers, the size is 80 columns by the caller's page length from the board
/// (the drop file's), else 25 rows. Nothing is sent to the caller until a door calls this.
ScreenSize CallerScreenSize(DoorRun& run);

/// What the caller's terminal showed when asked.
struct CallerTerminal {
  bool ansi;  ///< it answered a cursor-position request
  bool utf8;  ///< a two-byte UTF-8 character moved its cursor by one cell
};

/// Asks the caller's terminal with a cursor-position probe whether it speaks ANSI and
/// shows UTF-8, at most about 1.5 s (three answers of up to 500 ms), the cursor put back
/// where it was (two cells at the cursor are blanked). The line flag `auto` runs this at
/// the door's start and turns UTF-8 on for a caller whose terminal shows it.
CallerTerminal ProbeCallerTerminal(DoorRun& run);

}  // namespace kit
