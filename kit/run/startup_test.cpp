/*
 * Runs DoorStartup against a real temporary board directory and an emulated DOS machine, then
 * checks what it leaves on the screen, in the run and on disk. Tests change the in-memory config
 * and door records, write them out as board files and start the door; a change not written out
 * never reaches the start. Refusals arrive as a ProgramExit exception, so a failed start can be
 * checked like any other result. Several tests start the same run more than once, which also shows
 * that nothing leaks from one start into the next. The last group starts the door first and then
 * exercises the node status file and the file search.
 */
#include "kit/run/startup.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/core/file_lookup.h"
#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/core/string_table.h"
#include "kit/input/input.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/sysop_keys.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

using testing::RecordBytes;

using pc::testing::ScreenRow;

// The rule line expected under the banner: 76 cells of C4h, the horizontal line of the PC
// character set.
const std::string kRule(76, '\xC4');

class Startup : public ::testing::Test {
 public:
  // The port speed is left at zero, so a test runs as a local door unless it calls ModemOn or sets
  // a speed.
  Startup() {
    testing::SetUpBoard(door.dos, board, config);
    config.SetStr(BoardConfig::kBoardName, "Harbour Light");
    info.SetStr(DoorInfo::kUserName, "Ann Caller");
    info.SetStr(DoorInfo::kUserLocation, "Port Ellis");
    info.SetI32(DoorInfo::kSecondsLeft, 3600);
    info.SetU8(DoorInfo::kLanguage, 1);
    info.SetU8(DoorInfo::kNode, 1);
  }
  // The suffix is the node as typed on the command line, blanks and zeros included, because
  // start-up checks for the files under that spelling.
  void WriteBoard(const std::string& suffix = "1") {
    testing::WriteBoardFiles(board, config, info, suffix);
  }
  // Gives the exit code of a refused start, or -1 when the door started, which no refusal can
  // return as they exit with 1.
  int StartExitCode() {
    try {
      DoorStartup(door.run);
    } catch (const dos::ProgramExit& e) {
      report = e.report;
      return e.code;
    }
    return -1;
  }
  std::string Row(int row) const { return ScreenRow(door.machine.video, row); }
  // Rewrites CONFIG.1 itself because refusal cases are arranged after WriteBoard has run. The
  // nonzero speed keeps start-up from marking the run local only, so the check for an attached
  // line decides.
  void ModemOn(std::uint8_t driver_kind, std::uint8_t com) {
    config.SetI32(BoardConfig::kPortSpeed, 38400);
    config.SetU8(BoardConfig::kDriverKind, driver_kind);
    config.SetU8(BoardConfig::kComPort, com);
    board.Write("CONFIG.1", RecordBytes(config));
  }

  // Declared before the door and so destroyed after it: the run may still hold a capture file open
  // in this directory.
  testing::BoardDir board;
  testing::TestDoor door;
  BoardConfig config;
  DoorInfo info;
  std::string report;  // the line the exit leaves for standard error
};

// One way to be refused. The message is a function, not a text, because some messages name the
// board directory, which is known only once the fixture exists.
struct Refusal {
  const char* name;
  std::function<void(Startup&)> arrange;
  std::function<std::string(const Startup&)> message;
};

// Spelled out here instead of shared with DoorStartup, so a change of wording there fails these
// tests.
const char kNoEnvironment[] = "Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)";
const char kBadNode[] = "Nodenumber expected on Commandline [1-225]";

std::string Fixed(const char* text, const Startup&) {
  return text;
}
// The first argument is ParamStr(1), the node; the second, where given, is ParamStr(2), the QUICK
// word.
void Args(Startup& t, std::vector<std::string> args) {
  t.door.dos.args = std::move(args);
}

// Each case spoils one thing on an otherwise working board, roughly in the order start-up checks
// them. Node257 guards the order of range check and narrowing: 257 cut to eight bits is 1, a valid
// node, so the range must be tested on the wide value.
const Refusal kRefusals[] = {
    {"NoKorvex", [](Startup& t) { t.door.dos.env.erase("KORVEX"); },
     [](const Startup& t) { return Fixed(kNoEnvironment, t); }},
    {"EmptyKorvex", [](Startup& t) { t.door.dos.env["KORVEX"] = ""; },
     [](const Startup& t) { return Fixed(kNoEnvironment, t); }},
    {"NoNode", [](Startup& t) { Args(t, {}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"EmptyNode", [](Startup& t) { Args(t, {""}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"Node0", [](Startup& t) { Args(t, {"0"}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"Node226", [](Startup& t) { Args(t, {"226"}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"Node257", [](Startup& t) { Args(t, {"257"}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"NodeOfLetters", [](Startup& t) { Args(t, {"one"}); },
     [](const Startup& t) { return Fixed(kBadNode, t); }},
    {"NoConfig", [](Startup& t) { std::filesystem::remove(t.board.file("CONFIG.1")); },
     [](const Startup& t) { return t.board.dir() + "\\CONFIG.1 does not exist!"; }},
    {"KorvexEndingInABackslash",
     [](Startup& t) {
       // With CONFIG.1 gone the message shows the path, which must hold a single backslash
       // although KORVEX ends in one.
       std::filesystem::remove(t.board.file("CONFIG.1"));
       t.door.dos.env["KORVEX"] = t.board.dir() + "\\";
     },
     [](const Startup& t) { return t.board.dir() + "\\CONFIG.1 does not exist!"; }},
    {"NoKordoor", [](Startup& t) { std::filesystem::remove(t.board.file("KORDOOR.1")); },
     [](const Startup& t) { return t.board.dir() + "\\KORDOOR.1 does not exist!"; }},
    {"SystemDirEndingInABackslash",
     [](Startup& t) {
       std::filesystem::remove(t.board.file("KORDOOR.1"));
       t.config.SetStr(BoardConfig::kSystemDir, t.board.dir() + "\\");
       // The board was already written when the case is arranged, so the changed system directory
       // has to be written again to be seen.
       t.board.Write("CONFIG.1", RecordBytes(t.config));
     },
     [](const Startup& t) { return t.board.dir() + "\\KORDOOR.1 does not exist!"; }},
    // A node with a modem but nothing on its port: every call would end at once.
    {"ModemWithoutLineOnTheUart", [](Startup& t) { t.ModemOn(2, 3); },
     [](const Startup& t) { return Fixed("No line attached to COM3 (set DOORKIT_COM3)", t); }},
    {"ModemWithoutLineOnTheFossil", [](Startup& t) { t.ModemOn(1, 1); },
     [](const Startup& t) { return Fixed("No line attached to COM1 (set DOORKIT_COM1)", t); }},
};

// GoogleTest finds this by its name and argument type and prints the case name with a failure, not
// the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class StartupRefusal : public Startup, public ::testing::WithParamInterface<Refusal> {};

// The working board is written first and then spoiled by the case, so the refusal can come only
// from what the case changed.
TEST_P(StartupRefusal, ShowsBannerRuleAndMessageAndExits1WithoutWritingAnything) {
  WriteBoard();
  // Three marker bytes, far from a real 106-byte status record: a refusal that wrote a node status
  // would replace them.
  board.Write("NODE.1", {1, 2, 3});
  // Something on the screen that the refusal must clear.
  door.machine.console.GotoXY(5, 10);
  door.machine.console.Write("old text");
  GetParam().arrange(*this);
  // Taken after the case has removed its files, so the later comparison sees only what start-up
  // itself did.
  const auto arranged = board.Entries();

  EXPECT_EQ(StartExitCode(), 1);
  EXPECT_EQ(Row(1), KitBanner);
  EXPECT_EQ(Row(2), kRule);
  // The screen line carries the FEh mark in front; the report that leaves with the exit is the
  // bare message.
  EXPECT_EQ(Row(3), "\xFE " + GetParam().message(*this));
  EXPECT_EQ(report, GetParam().message(*this));
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(board.Entries(), arranged);
  EXPECT_EQ(board.Read("NODE.1"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// GoogleTest needs unique names of plain letters and digits here, so a new case must be named that
// way.
INSTANTIATE_TEST_SUITE_P(Cases, StartupRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Both spellings are needed: existence is checked under "  12" as typed, but the records are read
// under the number's own decimal form, 12, since the two texts differ.
TEST_F(Startup, NodeWithLeadingBlanksIsAccepted) {
  door.dos.args = {"  12"};
  info.SetU8(DoorInfo::kNode, 12);
  WriteBoard("  12");
  board.Write("CONFIG.12", RecordBytes(config));
  board.Write("KORDOOR.12", RecordBytes(info));
  DoorStartup(door.run);
  EXPECT_EQ(door.run.NodeNumber, 12);
}

// The files named 01 hold only zeros, so the board and caller names can have come only from
// CONFIG.1 and KORDOOR.1.
TEST_F(Startup, LeadingZeroNodeIsCheckedAsTypedAndReadWithoutZeros) {
  door.dos.args = {"01"};
  board.Write("CONFIG.01", std::vector<std::uint8_t>(10000, 0));
  board.Write("KORDOOR.01", std::vector<std::uint8_t>(1453, 0));
  WriteBoard("1");
  DoorStartup(door.run);
  EXPECT_EQ(door.run.NodeNumber, 1);
  EXPECT_EQ(door.run.config.BoardName(), "Harbour Light");
  EXPECT_EQ(door.run.info.UserName(), "Ann Caller");
}

// CONFIG.1 exists, but the check uses the name as typed and does not fall back to it.
TEST_F(Startup, LeadingZeroNodeWithoutItsOwnConfigNameIsRefused) {
  door.dos.args = {"01"};
  WriteBoard("1");
  EXPECT_EQ(StartExitCode(), 1);
  EXPECT_EQ(Row(3), "\xFE " + board.dir() + "\\CONFIG.01 does not exist!");
}

// The second case matters most: with the option on and no QZDOOR file, the record already read
// from KORDOOR must stand.
TEST_F(Startup, QzDoorReplacesTheDoorRecordOnlyWhenAskedAndPresent) {
  DoorInfo qz = info;
  qz.SetStr(DoorInfo::kUserName, "Qz Caller");
  struct Case {
    bool option;
    bool present;
    const char* user;
  };
  for (const Case& c : {Case{false, true, "Ann Caller"}, Case{true, false, "Ann Caller"},
                        Case{true, true, "Qz Caller"}}) {
    SCOPED_TRACE(c.user);
    config.SetBool(BoardConfig::kReadQzDoor, c.option);
    WriteBoard();
    // The directory is shared by all rounds, so a file left by an earlier one must not count as
    // present.
    std::filesystem::remove(board.file("QZDOOR.1"));
    if (c.present) board.Write("QZDOOR.1", RecordBytes(qz));
    DoorStartup(door.run);
    EXPECT_EQ(door.run.info.UserName().str(), c.user);
  }
}

// A table image of 200 slots of 256 bytes, each a length byte and up to 255 characters. The 200
// slots match the four blocks of 50, 49, 51 and 50 entries; only the first gets text.
std::vector<std::uint8_t> Strs(std::string_view first) {
  std::vector<std::uint8_t> bytes(200 * 256, 0);
  bytes[0] = static_cast<std::uint8_t>(first.size());
  std::copy(first.begin(), first.end(), bytes.begin() + 1);
  return bytes;
}

TEST_F(Startup, QuickModeInAnyCaseSkipsTheStringTable) {
  WriteBoard();
  board.Write("STRS1.1", Strs("first entry"));
  for (const char* quick : {"QUICK", "quick", "qUiCk"}) {
    door.dos.args = {"1", quick};
    DoorStartup(door.run);
    EXPECT_TRUE(door.run.QuickMode);
    EXPECT_EQ(GetStr(door.run, 1).str(), "");
  }
  // The whole word must match, so QUICKER is no quick start. Reading the entry now also proves the
  // table was there to be skipped before.
  door.dos.args = {"1", "QUICKER"};
  DoorStartup(door.run);
  EXPECT_FALSE(door.run.QuickMode);
  EXPECT_EQ(GetStr(door.run, 1).str(), "first entry");
}

TEST_F(Startup, StateStartsAtItsStartValues) {
  config.SetU8(BoardConfig::kStartPage, 4);
  info.SetI32(DoorInfo::kSecondsLeft, 1234);
  WriteBoard();
  DoorStartup(door.run);
  const DoorState& s = door.run.state();
  EXPECT_FALSE(s.PagingOn);
  EXPECT_EQ(s.LineCounter, 1);
  EXPECT_EQ(s.ScreenRows, 25);
  EXPECT_FALSE(s.TimeWarningGiven);
  EXPECT_EQ(s.SecondsAllowed, 1234);
  EXPECT_EQ(s.NextEvent.time, "00:00");
  EXPECT_EQ(s.NextEvent.action, 1);
  EXPECT_EQ(s.LastEvent.time, "xx:xx");
  EXPECT_EQ(s.StatusPage, 4);
  EXPECT_EQ(s.KeySource, 0);
  EXPECT_FALSE(s.LastTickMinute.has_value());
  EXPECT_FALSE(s.ForcedLogoffPending);
  EXPECT_FALSE(s.StopDisplay);
  EXPECT_FALSE(s.DisplayAbort);
  EXPECT_EQ(s.InfoPageCounter, 0);
  EXPECT_TRUE(door.run.object->block1 && door.run.object->block2 && door.run.object->block3 &&
              door.run.object->block4);
  // The ANSI state belongs to the run and not to DoorState, so the fresh state does not cover it;
  // start-up resets it separately.
  EXPECT_EQ(door.run.ansi.foreground, 7);
  EXPECT_EQ(door.run.ansi.saved_row, -1);
}

// The prompts' key readers, the watch and the sysop-key dispatch are the kit's own once
// the door has started, whatever the run held before; the UART driver starts closed.
TEST_F(Startup, ConnectsTheRunsHooksAndStartsTheUartDriverClosed) {
  WriteBoard();
  // Emptied hooks and a UART that looks open with five bytes waiting: the values found afterwards
  // must have been set by the start.
  door.run.hooks = DoorHooks{};
  door.run.uart.open = true;
  door.run.uart.count = 5;
  DoorStartup(door.run);
  EXPECT_EQ(door.run.hooks.get_key, &GetKey);
  EXPECT_EQ(door.run.hooks.input_field, &InputField);
  EXPECT_EQ(door.run.hooks.check_time_left, &CheckTimeLeft);
  EXPECT_EQ(door.run.hooks.watchdog, &Watchdog);
  EXPECT_EQ(door.run.hooks.sysop_key, &SysopKeyDispatch);
  EXPECT_FALSE(door.run.uart.open);
  EXPECT_EQ(door.run.uart.count, 0);
}

// Values outside the range go to the nearer end: 0 becomes 1, and 10 or 255 becomes 9.
TEST_F(Startup, StartPageIsClampedTo1Through9) {
  for (auto [configured, page] : {std::pair{0, 1}, {1, 1}, {9, 9}, {10, 9}, {255, 9}}) {
    config.SetU8(BoardConfig::kStartPage, static_cast<std::uint8_t>(configured));
    WriteBoard();
    DoorStartup(door.run);
    EXPECT_EQ(door.run.state().StatusPage, page) << configured;
  }
}

// The console window ends at row 25, less than the 50 configured, so the rows fall back, and both
// configuration flags are switched to agree with them.
TEST_F(Startup, FiftyRowsOnATwentyFiveRowScreenFallBackTo25) {
  config.SetBool(BoardConfig::kLines25, false);
  config.SetBool(BoardConfig::kLines50, true);
  WriteBoard();
  DoorStartup(door.run);
  EXPECT_EQ(door.run.state().ScreenRows, 25);
  EXPECT_TRUE(door.run.config.Lines25());
  EXPECT_FALSE(door.run.config.Lines50());
  EXPECT_EQ(door.machine.console.window_bottom(), 25);
}

TEST_F(Startup, FiftyRowsOnAFiftyRowScreenStay) {
  config.SetBool(BoardConfig::kLines25, false);
  config.SetBool(BoardConfig::kLines50, true);
  WriteBoard();
  door.machine.video.SetRows(50);
  // Start-up judges the screen's height by the bottom of the console window, so setting the video
  // rows alone would still end in the fallback.
  door.machine.console.Window(1, 1, 80, 50);
  DoorStartup(door.run);
  EXPECT_EQ(door.run.state().ScreenRows, 50);
  EXPECT_EQ(door.machine.console.window_top(), 3);
  EXPECT_EQ(door.machine.console.window_bottom(), 50);
}

// Cursor positions count from the window's corner. Row 7 becomes 7 - 2 = 5 inside a window
// starting at row 3, which is row 7 of the screen again.
TEST_F(Startup, TextWindowStartsBelowTheBarAndTheCursorStaysOnItsCell) {
  WriteBoard();
  door.machine.console.GotoXY(10, 7);
  DoorStartup(door.run);
  const pc::Console& c = door.machine.console;
  EXPECT_EQ(c.window_left(), 1);
  EXPECT_EQ(c.window_top(), 3);
  EXPECT_EQ(c.window_right(), 80);
  EXPECT_EQ(c.window_bottom(), 25);
  EXPECT_EQ(door.machine.video.cursor_col(), 10);
  EXPECT_EQ(door.machine.video.cursor_row(), 7);
}

// Drawing the bar writes on rows 1 and 2, so the cursor must be noted before it is drawn. The
// fallback to 25 rows is forced here too, to show both work together.
TEST_F(Startup, StatusBarIsDrawnAboveTheWindowAndTheCursorKeepsItsCell) {
  info.SetBool(DoorInfo::kStatusBarShown, true);
  config.SetBool(BoardConfig::kLines25, false);
  config.SetBool(BoardConfig::kLines50, true);
  WriteBoard();
  door.machine.console.GotoXY(10, 7);
  DoorStartup(door.run);
  EXPECT_NE(Row(1).find("Ann Caller"), std::string::npos) << Row(1);
  EXPECT_NE(Row(2).find("Port Ellis"), std::string::npos) << Row(2);
  EXPECT_EQ(door.run.state().ScreenRows, 25);
  EXPECT_EQ(door.machine.console.window_top(), 3);
  EXPECT_EQ(door.machine.console.window_bottom(), 25);
  EXPECT_EQ(door.machine.video.cursor_col(), 10);
  EXPECT_EQ(door.machine.video.cursor_row(), 7);
}

// Row 2 becomes 2 - 2 = 0, which lies outside the window. The move is ignored as a whole, so
// column 30 is lost too and the cursor stays at the corner.
TEST_F(Startup, CursorOnTheBarRowsGoesToTheWindowsCorner) {
  WriteBoard();
  door.machine.console.GotoXY(30, 2);
  DoorStartup(door.run);
  EXPECT_EQ(door.machine.video.cursor_col(), 1);
  EXPECT_EQ(door.machine.video.cursor_row(), 3);
}

TEST_F(Startup, PortSpeedZeroMakesTheRunLocalOnly) {
  WriteBoard();
  DoorStartup(door.run);
  EXPECT_EQ(door.run.info.U8(DoorInfo::kLocalOnly), 1);

  config.SetI32(BoardConfig::kPortSpeed, 19200);  // no driver kind: nothing is opened
  WriteBoard();
  DoorStartup(door.run);
  EXPECT_EQ(door.run.info.U8(DoorInfo::kLocalOnly), 0);
}

// The record says node 7 while the command line says 1: the capture file takes its number from the
// record.
TEST_F(Startup, CaptureOnCreatesOrAppendsToTheDoorRecordsNodeFile) {
  info.SetBool(DoorInfo::kCaptureOn, true);
  info.SetU8(DoorInfo::kNode, 7);
  WriteBoard();
  DoorStartup(door.run);
  // 42h is the DOS open mode for reading and writing with sharing allowed to others.
  EXPECT_EQ(door.dos.file_mode, 0x42);
  EXPECT_TRUE(board.Exists("KORCAP.7"));
  ASSERT_TRUE(door.run.CaptureFile.is_open());
  door.run.CaptureFile.WriteLine("first run");
  door.run.CaptureFile.Close();

  // The second start finds the file already there and must append to it; the final bytes hold both
  // lines in order.
  DoorStartup(door.run);
  ASSERT_TRUE(door.run.CaptureFile.is_open());
  door.run.CaptureFile.WriteLine("second run");
  door.run.CaptureFile.Close();
  const auto bytes = board.Read("KORCAP.7");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first run\r\nsecond run\r\n");
}

TEST_F(Startup, CaptureOffOpensNothing) {
  WriteBoard();
  const auto before = board.Entries();
  DoorStartup(door.run);
  EXPECT_EQ(board.Entries(), before);
  EXPECT_FALSE(door.run.CaptureFile.is_open());
}

// The door is already running when each test begins, so these tests change the run's records
// directly and need not write board files again.
class NodeStatusFile : public Startup {
 protected:
  NodeStatusFile() {
    WriteBoard();
    DoorStartup(door.run);
  }
  NodeStatus Written() {
    const auto bytes = board.Read("NODE.1");
    EXPECT_EQ(bytes.size(), 106u);
    NodeStatus n;
    n.Load(bytes);
    return n;
  }
};

TEST_F(NodeStatusFile, RecordCopiesTheCallerAndBoardFields) {
  DoorInfo& d = door.run.info;
  d.SetU32(DoorInfo::kPass1114, 0xA1B2C3D4);
  d.SetU8(DoorInfo::kWho1, 3);
  d.SetI32(DoorInfo::kSecondsLeft, -5);
  d.SetU32(DoorInfo::kPass384, 0x01020304);
  d.SetI32(DoorInfo::kConference, 70000);
  d.SetU8(DoorInfo::kPass1119, 0x99);
  door.run.config.SetI32(BoardConfig::kPortSpeed, 57600);
  WriteNodeStatus(door.run, 29, "");

  // Starts as zeros so that the unset bytes are checked as well: 72 to 92, the empty status text,
  // must be written as zeros.
  std::vector<std::uint8_t> expected(106, 0);
  auto put = [&](std::size_t at, std::string_view s) {
    expected[at] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), expected.begin() + static_cast<long>(at) + 1);
  };
  // Lowest byte first, as the record stores its numbers: 57600 is E100h and gives 00 E1 00 00.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, "Ann Caller");
  put(31, "Port Ellis");
  put32(62, 0xA1B2C3D4);
  put32(66, 57600);
  expected[70] = 3;
  expected[71] = 29;
  put32(93, static_cast<std::uint32_t>(-5));
  put32(97, 0x01020304);
  put32(101, 70000);
  expected[105] = 0x99;
  EXPECT_EQ(board.Read("NODE.1"), expected);
}

// A length byte of 40 exceeds the 30 characters the name field holds, and the 25 letters of text
// exceed its 20; both are cut to fit.
TEST_F(NodeStatusFile, LongTextsAreCutAndASecondWriteReplacesTheFile) {
  door.run.info.SetU8(DoorInfo::kUserName, 40);  // a board's length byte above 30
  WriteNodeStatus(door.run, 17, std::string(25, 'T'));
  NodeStatus n = Written();
  EXPECT_EQ(n.U8(NodeStatus::kUserName), 30);
  EXPECT_EQ(n.Str(NodeStatus::kText).str(), std::string(20, 'T'));

  WriteNodeStatus(door.run, 6, "");
  n = Written();
  EXPECT_EQ(n.Status(), 6);
  EXPECT_EQ(n.U8(NodeStatus::kText), 0);
  // The first character is checked besides the length, so no T from the longer text before may
  // linger behind a zero length.
  EXPECT_EQ(n.U8(NodeStatus::kText + 1), 0);
}

// A failed sync stands for a disk that fills up during the write. The old record must survive
// whole, so other readers never find half a status.
TEST_F(NodeStatusFile, AWriteThatCannotBeCompletedLeavesTheStatusBefore) {
  WriteNodeStatus(door.run, 29, "");
  const auto before = board.Read("NODE.1");
  door.run.dos.sync_file = [](std::FILE*) { return false; };  // the disk is full
  WriteNodeStatus(door.run, 6, "");
  EXPECT_EQ(board.Read("NODE.1"), before);
  EXPECT_EQ(Written().Status(), 29);
}

// A status that cannot be written must neither end the door nor create the directory.
TEST_F(NodeStatusFile, UnwritableDirectoryIsIgnored) {
  door.run.config.SetStr(BoardConfig::kSystemDir, board.dir() + "/missing");
  WriteNodeStatus(door.run, 29, "");
  EXPECT_FALSE(board.Exists("missing"));
}

// The search ignores case and takes wildcards, as KOR*.? finds KORDOOR.1, but a directory's own
// name does not count as a file.
TEST_F(NodeStatusFile, FileExistsIsTheDirectorySearch) {
  EXPECT_TRUE(FileExists(door.run, text::Str(board.dir()) + "\\config.1"));
  EXPECT_TRUE(FileExists(door.run, text::Str(board.dir()) + "\\KOR*.?"));
  EXPECT_FALSE(FileExists(door.run, text::Str(board.dir())));
  EXPECT_FALSE(FileExists(door.run, text::Str(board.dir()) + "\\NODE.2"));
}

}  // namespace
}  // namespace kit
