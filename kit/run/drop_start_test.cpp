/*
 * Starts a door from drop files of several formats and checks what reaches the caller record, the
 * configuration and the host. The fixture keeps the board's directory apart from the one with the
 * drop file, so a test can compare each before and after the start. Its fake host records every
 * handle it is asked to attach and can refuse one. A table of refusals runs through one shared
 * test, and the last tests use doors with no board or files that name no node.
 */
#include "kit/run/drop_start.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/core/string_table.h"
#include "kit/run/startup.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/memory_line.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

using testing::RecordBytes;

// The end mark follows every line, the last one too, and an empty list gives an empty file. The
// mark is a parameter so that tests can write LF or CR CR LF files as well.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

// Tests change these lines by index, which is one less than the line number in a message: [0] is
// the link type, [1] the handle, [2] the speed, [5] the name the record gets, [7] the security,
// [8] the minutes left, [9] the graphics and [10] the node.
const std::vector<std::string> kDoor32Socket = {
    "2", "7", "57600", "Board Software", "12", "Bob Realname", "bob", "50", "30", "1", "1"};
// Besides the link, the handle and the speed, the graphics line differs from the socket file, so
// this caller gets "ASC" where the other gets "ANS".
const std::vector<std::string> kDoor32Local = {
    "0", "0", "0", "Board Software", "12", "Bob Realname", "bob", "50", "30", "0", "1"};

// The last request the fake host got. The count includes refused requests, so 0 proves that the
// host was not asked at all.
struct Attached {
  int com = 0;
  int handle = -1;
  bool telnet = false;
  int calls = 0;
};

// A board of node 1 with its CONFIG.1 (the UART driver on COM3 of a local node), and a
// node directory of the call's own where the board wrote the drop file.
class DropStart : public ::testing::Test {
 public:
  DropStart() {
    testing::SetUpBoard(door.dos, board, config);
    config.SetU8(BoardConfig::kDriverKind, 2);
    config.SetU8(BoardConfig::kComPort, 3);
    // The config member is only the test's copy. A change to it reaches the door once it is
    // written to the board's CONFIG file, so a test that alters it must write the file again
    // before the start.
    board.Write("CONFIG.1", RecordBytes(config));
    // Stands in for the host: it notes the request and, unless the test has set handle_error, puts
    // the memory line on the port. The text it returns decides the start, as a non-empty one
    // becomes the refusal.
    door.run.host.attach_handle = [this](int com, int handle, pc::LineFlags flags) {
      attached = {com, handle, flags.telnet, attached.calls + 1};
      if (handle_error.empty()) door.machine.serial.AttachLine(com, &line);
      return handle_error;
    };
  }
  // Writes the file and points the fixture's door at it. A test with a door of its own has to set
  // that door's setting itself.
  void WriteDrop(const std::string& name, const std::string& text) {
    node.WriteText(name, text);
    door.dos.env[kDropFileSetting] = node.file(name).string();
  }
  std::string DropPath(const std::string& name) const { return node.file(name).string(); }
  // Turns the exit exception into a code a test can compare. -1 stands for a start that returned
  // normally, so it cannot be taken for the expected exit code 1.
  int StartExitCode() {
    try {
      DoorStartup(door.run);
    } catch (const dos::ProgramExit& e) {
      if (!e.report.empty()) errors.push_back(e.report);
      return e.code;
    }
    return -1;
  }
  std::string Row(int row) const { return pc::testing::ScreenRow(door.machine.video, row); }

  testing::BoardDir board;
  testing::BoardDir node;
  testing::TestDoor door;
  BoardConfig config;
  pc::MemoryLine line;
  Attached attached;
  std::string handle_error;
  std::vector<std::string> errors;  // the lines an exit leaves for standard error
};

TEST_F(DropStart, Door32OnALocalNodeNeedsNoCallerRecordAndWritesNothing) {
  WriteDrop("DOOR32.SYS", Lines(kDoor32Local));
  // The drop file lies in the other directory, so this list holds the board's files alone. An
  // equal list after the start shows that no file was added or removed.
  const auto before = board.Entries();
  DoorStartup(door.run);
  const DoorInfo& info = door.run.info;
  EXPECT_EQ(info.UserName(), "Bob Realname");
  EXPECT_EQ(info.RealName(), "Bob Realname");
  EXPECT_EQ(info.Security(), 50);
  // The file gives 30 minutes and the record holds seconds: 30 * 60 = 1800.
  EXPECT_EQ(info.SecondsLeft(), 1800);
  EXPECT_EQ(door.run.state().SecondsAllowed, 1800);
  EXPECT_EQ(info.GraphicsMode(), "ASC");
  EXPECT_EQ(info.Node(), 1);
  EXPECT_EQ(info.EnterTime(), "12:00:00");  // the door's start on the test clock
  // No record: the sysop available, the status bar shown, the first language.
  EXPECT_TRUE(info.SysopAvailableFlag());
  EXPECT_TRUE(info.StatusBarShown());
  EXPECT_EQ(info.Language(), 1);
  EXPECT_TRUE(info.LocalOnly());
  EXPECT_EQ(door.run.config.PortSpeed(), 0);
  EXPECT_EQ(attached.calls, 0);
  EXPECT_EQ(board.Entries(), before);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DropStart, TheBoardsCallerRecordIsTheTemplate) {
  // The record mixes fields that the drop file gives, which must be replaced, with fields it does
  // not give, which must survive the start.
  DoorInfo record;
  record.SetStr(DoorInfo::kUserName, "Last Caller");
  record.SetStr(DoorInfo::kUserLocation, "Port Ellis");
  record.SetStr(DoorInfo::kAccessGroup, "A");
  record.SetI32(DoorInfo::kConference, 4);
  record.SetStr(DoorInfo::kEnterTime, "01:02:03");
  // Language 2 and the sysop's false flag are the opposite of what a start without a record fills
  // in (1 and true), so defaults written over the record would show.
  record.SetU8(DoorInfo::kLanguage, 2);
  record.SetBool(DoorInfo::kSysopAvailable, false);
  record.SetBool(DoorInfo::kLocalOnly, true);
  board.Write("KORDOOR.1", RecordBytes(record));
  WriteDrop("DOOR32.SYS", Lines(kDoor32Socket));
  DoorStartup(door.run);
  const DoorInfo& info = door.run.info;
  EXPECT_EQ(info.UserName(), "Bob Realname");
  EXPECT_EQ(info.UserLocation(), "Port Ellis");  // DOOR32.SYS has no location
  EXPECT_EQ(info.AccessGroup(), "A");
  EXPECT_EQ(info.Conference(), 4);
  EXPECT_EQ(info.Language(), 2);
  EXPECT_FALSE(info.SysopAvailableFlag());
  EXPECT_EQ(info.EnterTime(), "12:00:00");
  EXPECT_FALSE(info.LocalOnly());  // the caller is on the line the file names
  EXPECT_EQ(info.GraphicsMode(), "ANS");
  // The file's fields are laid over the record in memory only; the board's own file keeps its
  // bytes.
  EXPECT_EQ(board.Read("KORDOOR.1"), RecordBytes(record));
}

TEST_F(DropStart, ALinkType2SocketIsAttachedWithTelnetToTheConfiguredPort) {
  WriteDrop("DOOR32.SYS", Lines(kDoor32Socket));
  DoorStartup(door.run);
  EXPECT_EQ(attached.calls, 1);
  // A socket names no COM port, so the port is the 3 from CONFIG.1.
  EXPECT_EQ(attached.com, 3);
  EXPECT_EQ(attached.handle, 7);
  EXPECT_TRUE(attached.telnet);
  EXPECT_EQ(door.run.config.ComPort(), 3);
  EXPECT_EQ(door.run.config.PortSpeed(), 57600);
  EXPECT_FALSE(door.run.info.LocalOnly());
}

TEST_F(DropStart, ALinkType1HandleIsRawAndABoardWithoutALineGetsOne) {
  // Driver 0 is neither UART nor FOSSIL, so the start puts in the UART driver. Port 0 lies below
  // the valid range, so port 1 is used.
  config.SetU8(BoardConfig::kDriverKind, 0);
  config.SetU8(BoardConfig::kComPort, 0);
  board.Write("CONFIG.1", RecordBytes(config));
  auto lines = kDoor32Socket;
  lines[0] = "1";
  lines[2] = "0";  // a board that leaves the speed at 0 still has a caller
  WriteDrop("door32.sys", Lines(lines));
  DoorStartup(door.run);
  EXPECT_EQ(attached.com, 1);
  EXPECT_FALSE(attached.telnet);
  EXPECT_EQ(door.run.config.DriverKind(), 2);
  EXPECT_EQ(door.run.config.PortSpeed(), 38400);
}

TEST_F(DropStart, TheSysopsSettingForThePortWinsOverTheHandle) {
  door.dos.env["DOORKIT_COM3"] = "stdio";
  // With the setting present the host is never asked for the handle, so the fake does not attach a
  // line and the test has to.
  door.machine.serial.AttachLine(3, &line);  // as the host attaches the setting's line
  auto lines = kDoor32Socket;
  lines[1] = "99";  // not even looked at
  WriteDrop("DOOR32.SYS", Lines(lines));
  DoorStartup(door.run);
  EXPECT_EQ(attached.calls, 0);
  // The setting replaces the handle alone; the speed still comes from the file.
  EXPECT_EQ(door.run.config.PortSpeed(), 57600);
}

TEST_F(DropStart, DoorSysNamesTheComPortTheDoorOpens) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM2:";
  lines[1] = "19200";
  lines[3] = "1";
  lines[9] = "Ann Caller";
  lines[10] = "Port Ellis";
  lines[14] = "20";
  lines[18] = "25";
  lines[19] = "GR";
  lines[20] = "24";
  WriteDrop("DOOR.SYS", Lines(lines, "\n"));  // LF line ends
  door.machine.serial.AttachLine(2, &line);   // the host's DOORKIT_COM2
  DoorStartup(door.run);
  // The file's port wins over the COM3 of CONFIG.1, unlike with a handle, where the configured
  // port is kept.
  EXPECT_EQ(door.run.config.ComPort(), 2);
  EXPECT_EQ(door.run.config.PortSpeed(), 19200);
  EXPECT_EQ(door.run.info.UserLocation(), "Port Ellis");
  EXPECT_EQ(door.run.info.PageLength(), 24);
  EXPECT_EQ(door.run.info.SecondsLeft(), 25 * 60);
  EXPECT_EQ(attached.calls, 0);  // DOORKIT_COM2 is the line
}

TEST_F(DropStart, DorInfoOnComZeroIsALocalNode) {
  // COM0 is what marks the caller as local here. First and last name stand on two lines and reach
  // the record as one name with a space between.
  WriteDrop("DORINFO1.DEF", Lines({"Harbour Light", "SAM", "KEEL", "COM0", "0 BAUD,N,8,1", "0",
                                   "ANN", "CALLER", "Port Ellis", "1", "60", "45", "0"}));
  DoorStartup(door.run);
  EXPECT_EQ(door.run.info.UserName(), "ANN CALLER");
  EXPECT_TRUE(door.run.info.LocalOnly());
  EXPECT_EQ(door.run.config.PortSpeed(), 0);
}

TEST_F(DropStart, ANameLongerThanTheRecordHoldsIsCutToTheField) {
  auto lines = kDoor32Local;
  // The name has 29 + 5 = 34 characters and the field holds 30, so the cut falls right after the
  // "b". A cut one character early or late would change the end of the name.
  lines[5] = std::string(29, 'a') + "bcdef";
  WriteDrop("DOOR32.SYS", Lines(lines));
  DoorStartup(door.run);
  EXPECT_EQ(door.run.info.UserName().str(), std::string(29, 'a') + "b");
}

TEST_F(DropStart, TheNodeComesFromTheFileWhenTheCommandLineHasNone) {
  config.SetBool(BoardConfig::kLines25, true);
  // The node picks the configuration file, and it is 7 here, so the CONFIG.1 of the fixture would
  // not serve.
  board.Write("CONFIG.7", RecordBytes(config));
  auto lines = kDoor32Local;
  lines[10] = "7";
  // Without arguments the file's last line is the only source of the node.
  door.dos.args = {};
  int told = 0;
  door.run.host.node_known = [&told](int node) { told = node; };  // the host's console waits on it
  WriteDrop("DOOR32.SYS", Lines(lines));
  DoorStartup(door.run);
  EXPECT_EQ(door.run.NodeNumber, 7);
  EXPECT_EQ(door.run.info.Node(), 7);
  EXPECT_EQ(told, 7);
}

// Each refusal: exit 1 with the kit's title, rule and the one line on the local screen and
// the same line on standard error; the handle never attached, nothing written.
struct Refusal {
  const char* name;
  // Both steps are functions because the paths they use exist only once a fixture has been made,
  // long after this table is set up.
  std::function<void(DropStart&)> arrange;
  std::function<std::string(const DropStart&)> message;
};

const Refusal kRefusals[] = {
    {"Missing", [](DropStart& t) { t.door.dos.env[kDropFileSetting] = t.DropPath("DOOR32.SYS"); },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + ": cannot be read: File not found";
     }},
    {"ADirectory",
     [](DropStart& t) {
       // A directory gets past the check for special files and is refused only when it is opened,
       // hence the DOS error text in the message.
       std::filesystem::create_directory(t.node.file("DOOR32.SYS"));
       t.door.dos.env[kDropFileSetting] = t.DropPath("DOOR32.SYS");
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + ": cannot be read: File access denied";
     }},
    {"LargerThanAnyDropFile",  // a line without end would be read to its end
     [](DropStart& t) { t.WriteDrop("DOOR32.SYS", std::string(70000, 'x')); },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + ": cannot be read: 70000 bytes, more than a drop file has";
     }},
    {"Empty", [](DropStart& t) { t.WriteDrop("DOOR32.SYS", ""); },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") +
              " line 1: missing: a DOOR32.SYS has 11 lines, this one has 0";
     }},
    {"Short",
     [](DropStart& t) {
       auto lines = kDoor32Socket;
       lines.resize(10);
       t.WriteDrop("DOOR32.SYS", Lines(lines, "\n"));
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") +
              " line 11: missing: a DOOR32.SYS has 11 lines, this one has 10";
     }},
    {"TimeNotANumber",
     [](DropStart& t) {
       auto lines = kDoor32Socket;
       lines[8] = "30 min";
       t.WriteDrop("DOOR32.SYS", Lines(lines));
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + " line 9: time left is not a number: \"30 min\"";
     }},
    {"ClosedHandle",
     [](DropStart& t) {
       // The host's own words go into the message unchanged, with the number of the line that held
       // the handle.
       t.handle_error = "descriptor 7 is not open";
       t.WriteDrop("DOOR32.SYS", Lines(kDoor32Socket));
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + " line 2: descriptor 7 is not open";
     }},
    {"AHostThatTakesNoHandle",  // one whose offer has no attach (a test host, say)
     [](DropStart& t) {
       // With no function set, the host's offer answers with a message of its own, and the start
       // treats it like any failed attach.
       t.door.run.host.attach_handle = nullptr;
       t.WriteDrop("DOOR32.SYS", Lines(kDoor32Socket));
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") + " line 2: this host takes no inherited handle";
     }},
    {"NodeDisagrees",
     [](DropStart& t) {
       auto lines = kDoor32Socket;
       // The test door's command line names node 1. The start does not choose between two nodes
       // but refuses, and points at the line that differs.
       lines[10] = "2";
       t.WriteDrop("DOOR32.SYS", Lines(lines));
     },
     [](const DropStart& t) {
       return t.DropPath("DOOR32.SYS") +
              " line 11: node 2 does not agree with node 1 on the command line";
     }},
    {"DorInfoOfAnotherNode",
     [](DropStart& t) {
       // This format carries the node in the file's name, so there is no line to point at and the
       // message goes without a number.
       t.WriteDrop("DORINFO2.DEF", Lines({"B", "S", "K", "COM0", "0 BAUD", "0", "A", "C", "P", "1",
                                          "60", "45", "0"}));
     },
     [](const DropStart& t) {
       return t.DropPath("DORINFO2.DEF") +
              ": node 2 does not agree with node 1 on the command line";
     }},
};

// GoogleTest finds this function by its name and argument type and shows the case's name in a
// failure in place of the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class DropStartRefusal : public DropStart, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DropStartRefusal, EndsTheDoorWithOneLineBeforeAnythingReachesTheCaller) {
  // These bytes must read back unchanged at the end: a refused start may not touch the node's
  // file, even when one is already there.
  board.Write("NODE.1", {1, 2, 3});
  GetParam().arrange(*this);
  // Both lists are taken after arrange, which itself adds files or directories, and before the
  // start.
  const auto board_files = board.Entries();
  const auto node_files = node.Entries();
  EXPECT_EQ(StartExitCode(), 1);
  const std::string message = GetParam().message(*this);
  EXPECT_EQ(Row(1), KitBanner);
  EXPECT_EQ(Row(2), std::string(76, '\xC4'));
  // A long line goes on in the next rows.
  std::string shown = Row(3) + std::string(80 - Row(3).size(), ' ') + Row(4);
  // Row 3 was filled up to 80 columns so that a space at the break is not lost. Here the blanks at
  // the end go, which are there when the message ends within row 3. Marker and message together
  // must fit in two rows, 160 characters, for this check to hold.
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, "\xFE " + message);
  EXPECT_EQ(errors, std::vector<std::string>{message});
  EXPECT_EQ(board.Entries(), board_files);
  EXPECT_EQ(node.Entries(), node_files);
  EXPECT_EQ(board.Read("NODE.1"), (std::vector<std::uint8_t>{1, 2, 3}));
  // The line has nothing to hand over: the refusal appears on the local screen and not at the
  // caller.
  EXPECT_EQ(line.TakeWire(), "");
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DropStartRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropStart, WithoutADropFileTheCallerRecordIsStillRequired) {
  // No setting names a drop file here and the board has no caller record, so the start has nothing
  // to take the caller from.
  EXPECT_EQ(StartExitCode(), 1);
  EXPECT_EQ(Row(3), "\xFE " + board.dir() + "\\KORDOOR.1 does not exist!");
}

TEST(UseDropFile, SetsWhatTheSettingSets) {
  dos::Dos dos;
  UseDropFile(dos, "/bbs/node1/DOOR32.SYS");
  // The name is spelled out rather than taken from the constant, so a change of the setting's
  // name, which is set from outside the program, fails here.
  EXPECT_EQ(dos.GetEnv("DOORKIT_DROPFILE"), "/bbs/node1/DOOR32.SYS");
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A DOOR.SYS on node 4 of a local node (COM0), the sysop named on line 35.
std::vector<std::string> LocalDoorSys(const std::string& sysop) {
  // Index 3 holds the node, so these files start node 4 without a command line.
  std::vector<std::string> l(52, "");
  l[0] = "COM0:";
  l[1] = "0";
  l[2] = "8";
  l[3] = "4";
  l[9] = "Ann Caller";
  l[10] = "Port Ellis";
  l[14] = "20";
  l[18] = "30";
  l[19] = "GR";
  l[20] = "24";
  l[34] = sysop;
  return l;
}

TEST_F(DropStart, ADropFileAloneStartsOnTheBuiltInBoard) {
  struct Case {
    std::string sysop_line;
    std::string sysop;
  } cases[] = {{"Ted Sysop", "Ted Sysop"}, {"", "Sam Keel"}};
  for (const Case& c : cases) {
    // The fixture's own door has been set up with a board, so each case takes a new one that knows
    // of none. WriteDrop would set the wrong door's environment, so the setting and the file are
    // written separately.
    testing::TestDoor fresh;
    fresh.dos.env[kDropFileSetting] = DropPath("DOOR.SYS");
    node.WriteText("DOOR.SYS", Lines(LocalDoorSys(c.sysop_line)));
    const auto before = board.Entries();
    DoorStartup(fresh.run);
    EXPECT_EQ(fresh.run.config.SysopName().str(), c.sysop);
    EXPECT_EQ(fresh.run.config.BoardName(), "Harbour Light BBS");
    EXPECT_EQ(fresh.run.NodeNumber, 4);
    EXPECT_EQ(fresh.run.info.UserName(), "Ann Caller");
    // What the door writes and reads goes to the working directory.
    EXPECT_EQ(fresh.run.config.SystemDir(), ".");
    EXPECT_EQ(fresh.run.config.CaptureDir(), ".");
    EXPECT_EQ(fresh.run.config.TextDir(1), ".");
    EXPECT_EQ(GetStr(fresh.run, 72), "@X0EMore? (Y)es, (N)o, (NS) non-stop:");
    // String 1 is not in the built-in table and reads as empty.
    EXPECT_EQ(GetStr(fresh.run, 1), "");
    EXPECT_TRUE(fresh.run.info.LocalOnly());
    EXPECT_EQ(board.Entries(), before);
  }
}

TEST_F(DropStart, WithoutKorvexOrADropFileTheStartIsRefusedAsBefore) {
  testing::TestDoor fresh;
  // The node is given, so that the missing board is what the start complains about.
  fresh.dos.args = {"1"};
  try {
    DoorStartup(fresh.run);
    FAIL() << "started";
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.report, "Set enviromentstring (e.g. SET KORVEX=C:\\KORVEX)");
  }
}

TEST_F(DropStart, CrCrLfEndsOneLine) {
  // If the extra CR made a line of its own, the later fields would move down and the name,
  // security and time below would come from the wrong lines.
  WriteDrop("DOOR32.SYS", Lines(kDoor32Local, "\r\r\n"));
  DoorStartup(door.run);
  EXPECT_EQ(door.run.info.UserName(), "Bob Realname");
  EXPECT_EQ(door.run.info.Security(), 50);
  EXPECT_EQ(door.run.info.SecondsLeft(), 30 * 60);
}

TEST_F(DropStart, DorInfoDefTakesTheNodeOfTheCommandLine) {
  const std::string text = Lines({"Harbour Light", "SAM", "KEEL", "COM0", "0 BAUD,N,8,1", "0",
                                  "ANN", "CALLER", "Port Ellis", "1", "60", "45", "0"});
  // The name has no digit, so the file gives no node. That passes the check against the command
  // line, and the record takes the run's node.
  WriteDrop("DORINFO.DEF", text);
  DoorStartup(door.run);
  EXPECT_EQ(door.run.NodeNumber, 1);
  EXPECT_EQ(door.run.info.U8(DoorInfo::kNode), 1);
  EXPECT_EQ(door.run.info.UserName(), "ANN CALLER");
}

TEST_F(DropStart, DorInfoDefWithNoNodeOnTheCommandLineIsRefused) {
  WriteDrop("DORINFO.DEF", Lines({"Harbour Light", "SAM", "KEEL", "COM0", "0 BAUD,N,8,1", "0",
                                  "ANN", "CALLER", "Port Ellis", "1", "60", "45", "0"}));
  door.dos.args.clear();
  EXPECT_EQ(StartExitCode(), 1);
  // An assertion that stops the test, since the next line reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  // Searches for the text within the line, so what stands around it is left open.
  EXPECT_NE(errors[0].find("Nodenumber expected on Commandline [1-225]"), std::string::npos)
      << errors[0];
}

}  // namespace
}  // namespace kit
