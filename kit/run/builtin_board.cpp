/*
 * Builds a board's configuration and string table in memory, so that a door can start without a
 * board on disk. BuiltInConfig fills a fresh BoardConfig through four setters, and
 * LoadBuiltInBoard puts it in the run and then lays the drop file's sysop name over it. The
 * strings go their own way through LoadBuiltInStrings, since they need storage in the run that the
 * configuration does not.
 */
#include "kit/run/builtin_board.h"

#include <string_view>

#include "kit/core/string_table.h"

namespace kit {
namespace {

// A directory the door's DOS paths resolve in the working directory (".\NODE.1").
constexpr char kHere[] = ".";

// Each entry carries its own index, so the gaps between 11, 71 and 200 need no filler rows. The
// views point at literals, which live as long as the program.
constexpr BuiltInString kStrings[] = {
    {10, "@X0E sysop's colour in the chats"},
    {11, "@X0B caller's colour in the chats"},
    {71, "@X0APress [Enter] to continue..."},
    {72, "@X0EMore? (Y)es, (N)o, (NS) non-stop:"},
    {73, "@X0BThe sysop is picking a file to show you..."},
    {74, "@X0BHere it comes:"},
    {200, "@X0CLess than three minutes left in this door!"},
};

void SetDirectories(BoardConfig& c) {
  c.SetStr(BoardConfig::kStringDir, kHere);
  c.SetStr(BoardConfig::kSystemDir, kHere);
  c.SetStr(BoardConfig::kConfInfoDir, kHere);
  c.SetStr(BoardConfig::kCaptureDir, kHere);
  // Text directory 1 goes with language 1, which a caller without a record is given.
  c.SetStr(BoardConfig::kTextDir.At(1), kHere);
}

void SetLine(BoardConfig& c) {
  c.SetU8(BoardConfig::kDriverKind, kUartDriverKind);
  // A drop file with a handle names no port, so the line is laid on this one. With the UART driver
  // set above, such a file changes only port and speed.
  c.SetU8(BoardConfig::kComPort, 1);
  c.SetI32(BoardConfig::kPortSpeed, 0);  // a local node until the drop file names a line
  c.SetU8(BoardConfig::kParity, 'N');
  c.SetU8(BoardConfig::kDataBits, 8);
  c.SetU8(BoardConfig::kStopBits, 1);
  c.SetStr(BoardConfig::kHangUpText, "Thanks for calling Harbour Light. Goodbye!");
  c.SetStr(BoardConfig::kOffHookCommand, "ATH1");
}

void SetScreen(BoardConfig& c) {
  c.SetBool(BoardConfig::kAlertFlash, true);
  c.SetU8(BoardConfig::kBarForeground, 15);
  c.SetU8(BoardConfig::kBarBackground, 1);
  c.SetU8(BoardConfig::kBarAlertForeground, 14);
  c.SetU8(BoardConfig::kStartPage, 1);
  c.SetBool(BoardConfig::kLines25, true);
}

void SetTables(BoardConfig& c) {
  c.SetStr(BoardConfig::kMacro.At(1), "Hello @USERNAME@, this is @SYSOP@ at the keyboard.");
  c.SetStr(BoardConfig::kMacro.At(2), "One moment please, @USERNAME@...");
  c.SetStr(BoardConfig::kProtocol.At(1), "Zmodem");
  c.SetStr(BoardConfig::kProtocol.At(2), "Ymodem");
  c.SetStr(BoardConfig::kProtocol.At(3), "Xmodem");
}

}  // namespace

std::span<const BuiltInString> BuiltInStrings() {
  return kStrings;
}

BoardConfig BuiltInConfig() {
  BoardConfig c;
  c.SetStr(BoardConfig::kBoardName, "Harbour Light BBS");
  c.SetStr(BoardConfig::kSysopName, "Sam Keel");
  c.SetStr(BoardConfig::kLocation, "Port Ellis");
  SetDirectories(c);
  SetLine(c);
  SetScreen(c);
  SetTables(c);
  return c;
}

void LoadBuiltInBoard(DoorRun& run, const DropFile& drop) {
  run.config = BuiltInConfig();
  // Has to follow the assignment above, which replaces the whole configuration. An empty name
  // leaves the built-in one.
  if (!drop.sysop.empty()) run.config.SetStr(BoardConfig::kSysopName, drop.sysop);
}

void LoadBuiltInStrings(DoorRun& run) {
  for (const BuiltInString& e : kStrings) PutStr(run, e.index, e.text);
}

}  // namespace kit
