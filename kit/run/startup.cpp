#include "kit/run/startup.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/core/board_limits.h"
#include "kit/core/console_lines.h"
#include "kit/core/file_lookup.h"
#include "kit/core/runtime_error.h"
#include "kit/core/string_table.h"
#include "kit/input/caller_charset.h"
#include "kit/output/ansi_screen.h"
#include "kit/output/capture.h"
#include "kit/output/screen_save.h"
#include "kit/output/status_bar.h"
#include "kit/run/builtin_board.h"
#include "kit/run/door_hooks.h"
#include "kit/run/drop_start.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr int kFirstWindowRow = kStatusBarRows + 1;

text::Str Decimal(std::uint8_t n) {
  return text::IntToStr(n, 0);
}

// The door object first, then the state, then the string table's blocks. The blocks come
// zero-filled, so entries a load never reached read as empty texts; they are made without
// initializing, as their pages come cleared, so only the slots a load fills are written.
void AllocateHeapBlocks(DoorRun& run) {
  run.object = std::make_unique<DoorObject>();
  run.object->state = std::make_unique<DoorState>();
  run.object->block1.reset(new StringBlock<50>);
  run.object->block2.reset(new StringBlock<49>);
  run.object->block3.reset(new StringBlock<51>);
  run.object->block4.reset(new StringBlock<50>);
  run.object->blocks_cleared = true;
}

// A board file that is there but is no regular file (a FIFO or a device would block the
// start or never end; a directory is no record): start-up refuses it by name. Each board
// file is looked up once, and what was found serves the checks and the open.
const dos::ResolvedPath& Checked(DoorRun& run, const text::Str& path,
                                 const dos::ResolvedPath& found) {
  if (dos::IsNotRegularFile(found)) RefuseToStart(run, (path + " is not a regular file").view());
  return found;
}

dos::ResolvedPath LookUp(DoorRun& run, const text::Str& path) {
  dos::ResolvedPath found = dos::ResolvePath(run.dos, path.view());
  Checked(run, path, found);
  return found;
}

// The directory search for a board file already looked up: a regular file found answers
// at once.
bool FileExists(DoorRun& run, const text::Str& path, const dos::ResolvedPath& found) {
  return dos::IsRegularFile(found) || FileExists(run, path);
}

bool Missing(int error) {
  return error == dos::kFileNotFound || error == dos::kPathNotFound;
}

// Reads the first record of a record file over `image`, and answers whether it did. A
// missing file leaves the image as it was; one that is there and does not open (access
// denied, too many open files), or is too short for one record, is a run-time error.
template <std::size_t N>
bool ReadFirstRecord(DoorRun& run, const text::Str& path, const dos::ResolvedPath& found,
                     Record<N>& image) {
  dos::RecordFile file;
  if (int error = file.Open(run.dos, found, path.view(), N); error != dos::kOk) {
    if (Missing(error)) return false;
    RunTimeError(run, error, path.view());
  }
  // Straight into its place: a read that falls short ends the door before the image is used.
  if (int error = file.Read(image.bytes()); error != dos::kOk) {
    file.Close();
    RunTimeError(run, error, path.view());
  }
  file.Close();
  return true;
}

template <std::size_t N>
bool ReadFirstRecord(DoorRun& run, const text::Str& path, Record<N>& image) {
  return ReadFirstRecord(run, path, LookUp(run, path), image);
}

// The emulated PC has the adapter the configuration names: with the monochrome flag its
// text memory is at B000h, where the screen save and the capture then look for it.
// `checked` is CONFIG.n as the command line named it, already looked up: the same file
// unless the node was written with leading zeros.
void LoadBoardConfig(DoorRun& run, const text::Str& korvex, const text::Str& node_param,
                     const dos::ResolvedPath& checked) {
  const text::Str path = korvex + "\\CONFIG." + Decimal(run.NodeNumber);
  if (node_param == Decimal(run.NodeNumber))
    ReadFirstRecord(run, path, checked, run.config);
  else
    ReadFirstRecord(run, path, run.config);
  run.machine.video.SetMonochrome(run.config.Monochrome());
}

// Answers whether a caller record was read. `kordoor` is KORDOOR.n already looked up.
bool LoadDoorInfo(DoorRun& run, const text::Str& node_param, const dos::ResolvedPath& kordoor) {
  const text::Str dir = run.config.SystemDir();
  const text::Str path = dir + "\\KORDOOR." + Decimal(run.NodeNumber);
  bool read = node_param == Decimal(run.NodeNumber) ? ReadFirstRecord(run, path, kordoor, run.info)
                                                    : ReadFirstRecord(run, path, run.info);
  const text::Str qzdoor = dir + "\\QZDOOR." + Decimal(run.NodeNumber);
  if (run.config.ReadQzDoor()) {
    const dos::ResolvedPath found = dos::ResolvePath(run.dos, qzdoor.view());
    if (FileExists(run, qzdoor, found))
      read = ReadFirstRecord(run, qzdoor, Checked(run, qzdoor, found), run.info) || read;
  }
  return read;
}

// The board's texts: a table that is missing leaves them empty; one that is there and
// cannot be opened is a run-time error naming it.
void LoadStrings(DoorRun& run) {
  const text::Str name = StringTableName(run);
  const int error = LoadStringTable(run, LookUp(run, name));
  if (error != dos::kOk && error != 1 && !Missing(error)) RunTimeError(run, error, name.view());
}

void SetStartValues(DoorRun& run) {
  DoorState& state = run.state();
  state = DoorState{};
  state.ScreenRows = run.config.Lines25() ? 25 : 50;
  state.StatusPage = std::clamp<std::uint8_t>(run.config.StartPage(), 1, 9);
  state.SecondsAllowed = run.info.SecondsLeft();
  ReleaseSavedScreen(run);
}

void OpenCaptureOnStart(DoorRun& run) {
  if (!run.info.CaptureOn()) return;
  run.dos.file_mode = dos::kFileModeDenyNone;
  OpenCaptureFile(run);
}

// The status bar takes rows 1 and 2; the door's text goes below it, with the cursor kept
// where it stood on the screen.
void ConfineLocalOutput(DoorRun& run) {
  pc::Console& console = run.machine.console;
  const int column = console.WhereX();
  const int row = console.WhereY();
  DrawStatusBar(run);
  DoorState& state = run.state();
  if (state.ScreenRows > console.window_bottom()) {
    // The screen is smaller than configured: fall back to 25 rows.
    state.ScreenRows = 25;
    run.config.SetBool(BoardConfig::kLines25, true);
    run.config.SetBool(BoardConfig::kLines50, false);
  }
  console.Window(1, kFirstWindowRow, pc::TextVideo::kColumns, state.ScreenRows);
  console.GotoXY(column, row - (kFirstWindowRow - 1));
}

}  // namespace

[[noreturn]] void RefuseToStart(DoorRun& run, std::string_view message) {
  pc::Console& console = run.machine.console;
  console.ClrScr();
  console.WriteLine(KitBanner);
  console.WriteLine(ConsoleRule().view());
  console.WriteLine(MarkedLine(message).view());
  dos::ExitProgram(1, std::string(message));
}

void DoorStartup(DoorRun& run) {
  // The line as at program start: no driver picked, the UART driver closed, its ring empty.
  run.com_driver = &kNoComDriver;
  run.uart.Clear();
  ConnectDoorHooks(run);
  AnsiReset(run);

  const text::Str korvex = run.dos.GetEnv("KORVEX");
  // A drop file alone is enough: without KORVEX the built-in board serves.
  const bool built_in = korvex.empty() && !run.dos.GetEnv(kDropFileSetting).empty();
  if (korvex.empty() && !built_in)
    RefuseToStart(run, "Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)");

  // A drop file names the node itself; a node on the command line must agree with it.
  const std::optional<DropFile> drop = ReadDropFileOnStart(run);
  text::Str node_param = run.dos.ParamStr(1);
  if (drop && drop->node && node_param.empty())
    node_param = Decimal(static_cast<std::uint8_t>(drop->node));
  const std::int16_t node = text::StrToInt(node_param);
  if (node_param.empty() || node < kLowestNode || node > kHighestNode)
    RefuseToStart(run, "Nodenumber expected on Commandline [1-225]");
  if (drop) CheckDropNode(run, *drop, node);

  const text::Str config = text::StripTrailingBackslash(korvex) + "\\CONFIG." + node_param;
  dos::ResolvedPath config_file;
  if (!built_in) config_file = LookUp(run, config);
  if (!built_in && !FileExists(run, korvex + "\\CONFIG." + node_param, config_file))
    RefuseToStart(run, (config + " does not exist!").view());

  run.NodeNumber = static_cast<std::uint8_t>(node);
  if (run.host.node_known) run.host.node_known(node);
  run.QuickMode = text::UpperCase(run.dos.ParamStr(2)) == "QUICK";
  AllocateHeapBlocks(run);
  if (built_in)
    LoadBuiltInBoard(run, *drop);
  else
    LoadBoardConfig(run, korvex, node_param, config_file);

  const text::Str kordoor =
      text::StripTrailingBackslash(run.config.SystemDir()) + "\\KORDOOR." + node_param;
  const dos::ResolvedPath kordoor_file = LookUp(run, kordoor);
  if (!drop && !FileExists(run, kordoor, kordoor_file))
    RefuseToStart(run, (kordoor + " does not exist!").view());
  const bool had_record = LoadDoorInfo(run, node_param, kordoor_file);
  if (drop) StartFromDropFile(run, *drop, had_record);

  if (!run.QuickMode && built_in)
    LoadBuiltInStrings(run);
  else if (!run.QuickMode)
    LoadStrings(run);
  SetStartValues(run);
  if (run.config.PortSpeed() == 0) run.info.SetU8(DoorInfo::kLocalOnly, 1);
  // A modem node whose port has nothing behind it would only ever see a lost carrier.
  if (!ComLineAttached(run)) {
    const text::Str com = Decimal(run.config.ComPort());
    RefuseToStart(run, ("No line attached to COM" + com + " (set DOORKIT_COM" + com + ")").view());
  }

  // A send held by a caller who stopped reading keeps the watch of the waits.
  ConnectSendHoldWatch(run);
  // From here on a run-time error closes the port before the program ends.
  run.hooks.before_runtime_error = ComClose;
  OpenComm(run);
  OpenCaptureOnStart(run);
  ConfineLocalOutput(run);
  // The line flag auto: the caller's terminal says whether it shows UTF-8.
  FollowCallerCharset(run);
}

}  // namespace kit
