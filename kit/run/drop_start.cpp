#include "kit/run/drop_start.h"

#include <vector>

#include "kit/core/board_limits.h"
#include "kit/core/console_lines.h"
#include "kit/run/startup.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"
#include "platform/pc/line_flags.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

// More than any format has: a longer file is read no further.
constexpr std::size_t kMostLinesRead = 64;
// Far more than any format's lines take: a bigger file (a line without end) is not read.
constexpr std::uintmax_t kMostBytes = 64 * 1024;
// A caller on a line whose speed the board left at 0 is still a caller: the door must
// not take the node for a local one.
constexpr std::int32_t kUnstatedSpeed = 38400;

[[noreturn]] void Refuse(DoorRun& run, const std::string& path, int line, std::string what) {
  RefuseToStart(run, DropFileMessage(path, {line, std::move(what)}));
}

std::vector<std::string> ReadLines(DoorRun& run, const std::string& path) {
  dos::TextFile file;
  if (dos::IsSpecialFile(run.dos, path)) Refuse(run, path, 0, "is not a regular file");
  if (const std::uintmax_t size = dos::FileSize(run.dos, path); size > kMostBytes)
    Refuse(run, path, 0,
           "cannot be read: " + std::to_string(size) + " bytes, more than a drop file has");
  if (int error = file.OpenRead(run.dos, path); error != dos::kOk)
    Refuse(run, path, 0, std::string("cannot be read: ") + dos::ErrorMeaning(error));
  std::vector<std::string> lines;
  text::Str line;
  while (lines.size() < kMostLinesRead && !file.Eof()) {
    if (int error = file.ReadLineToLf(line); error != dos::kOk)
      Refuse(run, path, static_cast<int>(lines.size()) + 1,
             std::string("cannot be read: ") + dos::ErrorMeaning(error));
    lines.emplace_back(line.view());
  }
  file.Close();
  return lines;
}

int LinePort(const DoorRun& run, const DropFile& drop) {
  if (drop.link == DropLink::kComPort) return drop.com_port;
  const int configured = run.config.ComPort();
  return configured >= 1 && configured <= kHighestComPort ? configured : 1;
}

// The configuration's line in memory: the file's port and speed, and a driver when the
// board configured none, so a caller the file names is reached.
void LayLineOver(DoorRun& run, const DropFile& drop) {
  BoardConfig& c = run.config;
  if (drop.link == DropLink::kLocal) {
    c.SetI32(BoardConfig::kPortSpeed, 0);
    return;
  }
  c.SetU8(BoardConfig::kComPort, static_cast<std::uint8_t>(LinePort(run, drop)));
  c.SetI32(BoardConfig::kPortSpeed, drop.speed > 0 ? drop.speed : kUnstatedSpeed);
  if (c.DriverKind() != kUartDriverKind && c.DriverKind() != kFossilDriverKind)
    c.SetU8(BoardConfig::kDriverKind, kUartDriverKind);
}

constexpr std::uint8_t kUsualPageLength = 24;  // the sample board's caller record

void AttachLine(DoorRun& run, const DropFile& drop, const std::string& path) {
  if (drop.link != DropLink::kHandleRaw && drop.link != DropLink::kHandleTelnet) return;
  const int port = run.config.ComPort();
  // The sysop's own setting for the port wins over the board's handle.
  if (!run.dos.GetEnv("DOORKIT_COM" + std::to_string(port)).empty()) return;
  const pc::LineFlags flags{.telnet = drop.link == DropLink::kHandleTelnet};
  const std::string error = run.host.AttachHandle(port, drop.handle, flags);
  if (!error.empty()) Refuse(run, path, drop.handle_line, error);
}

// The caller record as loaded (`had_record` false: there was none) with the file's fields
// over it, and the configuration's line.
void LayDropFileOver(DoorRun& run, const DropFile& drop, bool had_record) {
  DoorInfo& info = run.info;
  if (!had_record) {
    info.Clear();
    info.SetBool(DoorInfo::kSysopAvailable, true);
    info.SetBool(DoorInfo::kStatusBarShown, true);
    info.SetU8(DoorInfo::kLanguage, 1);  // the board's first string table and text directory
  }
  info.SetStr(DoorInfo::kUserName, drop.name);
  info.SetStr(DoorInfo::kRealName, drop.name);
  if (drop.gives_location) info.SetStr(DoorInfo::kUserLocation, drop.location);
  info.SetU8(DoorInfo::kSecurity, drop.security);
  info.SetSecondsLeft(drop.seconds_left);
  info.SetStr(DoorInfo::kGraphicsMode, drop.ansi ? "ANS" : "ASC");
  // 0 or none: the caller's length is not known, and the screen is drawn as with the
  // record's usual length (a length of 0 would leave no row the caller's ANSI may address).
  if (drop.page_length && *drop.page_length > 0)
    info.SetU8(DoorInfo::kPageLength, *drop.page_length);
  else if (info.PageLength() == 0)
    info.SetU8(DoorInfo::kPageLength, kUsualPageLength);
  info.SetU8(DoorInfo::kNode, static_cast<std::uint8_t>(drop.node ? drop.node : run.NodeNumber));
  // The caller's minutes count from the door's start.
  info.SetStr(DoorInfo::kEnterTime, text::TimeStr(run.machine.Now()).view());
  info.SetBool(DoorInfo::kLocalOnly, drop.link == DropLink::kLocal);
  LayLineOver(run, drop);
}

}  // namespace

void UseDropFile(dos::Dos& dos, std::string_view path) {
  dos.env[kDropFileSetting] = std::string(path);
}

std::optional<DropFile> ReadDropFileOnStart(DoorRun& run) {
  const std::string path = run.dos.GetEnv(kDropFileSetting);
  if (path.empty()) return std::nullopt;
  const std::vector<std::string> lines = ReadLines(run, path);
  DropFileError error;
  std::optional<DropFile> drop = ParseDropFile(path, lines, error);
  if (!drop) RefuseToStart(run, DropFileMessage(path, error));
  return drop;
}

void CheckDropNode(DoorRun& run, const DropFile& drop, int command_line_node) {
  if (drop.node == 0 || drop.node == command_line_node) return;  // 0: the file names none
  Refuse(run, run.dos.GetEnv(kDropFileSetting), drop.node_line,
         "node " + std::to_string(drop.node) + " does not agree with node " +
             std::to_string(command_line_node) + " on the command line");
}

void StartFromDropFile(DoorRun& run, const DropFile& drop, bool had_record) {
  LayDropFileOver(run, drop, had_record);
  AttachLine(run, drop, run.dos.GetEnv(kDropFileSetting));
}

}  // namespace kit
