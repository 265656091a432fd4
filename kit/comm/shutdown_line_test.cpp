// The closing paths and start-up's run-time error exit on a node with a modem: a UART on
// COM1 with an in-memory caller's line.
#include <gtest/gtest.h>

#include "kit/comm/shutdown.h"
#include "kit/core/node_status.h"
#include "kit/core/runtime_error.h"
#include "kit/run/startup.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/serial_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

using pc::testing::ScreenRow;

using testing::RecordBytes;

// A board whose node 1 has a modem on COM1; start-up opens the port.
class ModemNode : public ::testing::Test {
 protected:
  // The door is built with its port closed, so that DoorStartup is what opens it. The records are
  // filled in memory only, which lets a test change a field before it writes them to the board.
  ModemNode() : door(testing::SerialDoorOptions{.open = false}) {
    testing::SetUpBoard(door.dos, board, config);
    config.SetU8(BoardConfig::kDriverKind, testing::kUartDriver);
    config.SetU8(BoardConfig::kComPort, 1);
    config.SetI32(BoardConfig::kPortSpeed, 38400);
    config.SetU8(BoardConfig::kParity, 'N');
    config.SetU8(BoardConfig::kDataBits, 8);
    config.SetU8(BoardConfig::kStopBits, 1);
    config.SetStr(BoardConfig::kHangUpText, "Bye now");
    info.SetStr(DoorInfo::kUserName, "Ann Caller");
    info.SetI32(DoorInfo::kSecondsLeft, 900);
    info.SetU8(DoorInfo::kNode, 1);
  }
  // Starts the door from the records as they stand, then takes what start-up sent off the wire, so
  // that a test sees the closing path's bytes alone.
  void Start() {
    testing::WriteBoardFiles(board, config, info);
    DoorStartup(door.run);
    door.TakeWire();
  }
  // The program's end arrives as a dos::ProgramExit exception. If nothing is thrown the result is
  // -1, which no 8-bit exit code can equal.
  int ExitCodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const dos::ProgramExit& e) {
      return e.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  std::string Row(int row) const { return ScreenRow(door.machine.video, row); }

  testing::BoardDir board;
  testing::SerialDoor door;
  BoardConfig config;
  DoorInfo info;
};

TEST_F(ModemNode, StartUpOpensThePortAndLeavesTheRunOnLine) {
  Start();
  EXPECT_TRUE(door.run.uart.open);
  EXPECT_EQ(door.run.info.U8(DoorInfo::kLocalOnly), 0);
}

// hang_up_text is the argument given to CloseDoor, while hangs_up is the DTR drop expected of it.
// The two differ in the last row, where the line drops without a farewell.
struct LineEnding {
  const char* reason;
  std::uint8_t code;
  bool hang_up_text;
  const char* wire;
  bool hangs_up;
  const char* error_line;  // under the reason, or empty
};

// The rows take the three ways through LeaveTheLine at a non-zero speed: text and hang-up, code
// 100 keeping the line, and any other code hanging up silently. Code 100 has no error line because
// the screen is given 0 in its place.
const LineEnding kLineEndings[] = {
    {"Lost carrier", 0, true, "Bye now\r\r", true, ""},
    {"Forced logoff", 0, true, "Bye now\r\r", true, ""},
    {"Usertime expired", 0, true, "Bye now\r\r", true, ""},
    {"User timeout", 0, true, "Bye now\r\r", true, ""},
    {"Sysop hangup.", 0, true, "Bye now\r\r", true, ""},
    // The sysop sends the caller back to the board: the line stays up.
    {"Sysop exit.", 100, false, "", false, ""},
    {"", 7, false, "", true, "\xFE BBS closed with error: 7"},
};

TEST_F(ModemNode, EveryEndingTreatsTheLineAsItsCodeSays) {
  for (const LineEnding& e : kLineEndings) {
    SCOPED_TRACE(e.reason);
    Start();
    // The count runs on from row to row, so a drop shows as a rise over this value and not as a
    // fixed number.
    const int drops_before = door.line.dtr_drops();
    EXPECT_EQ(ExitCodeOf([&] { CloseDoor(door.run, e.code, e.reason, e.hang_up_text); }), e.code);
    EXPECT_EQ(door.TakeWire(), e.wire);
    EXPECT_EQ(door.line.dtr_drops() > drops_before, e.hangs_up);
    EXPECT_FALSE(door.run.uart.open);

    NodeStatus n;
    n.Load(board.Read("NODE.1"));
    EXPECT_EQ(n.Status(), 0);
    EXPECT_EQ(n.SecondsLeft(), 900);
    EXPECT_EQ(n.I32(NodeStatus::kPortSpeed), 38400);

    // The banner and the rule take rows 1 and 2. The reason follows in row 4 and pushes the error
    // line to row 5; with an empty reason the error line moves up to row 4.
    EXPECT_EQ(Row(3), "\xFE Closing Comport.");
    const std::string reason_line = *e.reason ? std::string("\xFE ") + e.reason : "";
    if (*e.reason) {
      EXPECT_EQ(Row(4), reason_line);
      EXPECT_EQ(Row(5), e.error_line);
    } else {
      EXPECT_EQ(Row(4), e.error_line);
    }
  }
}

// The screen drops the sysop's exit code on a node with a modem; the board's log keeps it.
TEST_F(ModemNode, TheSysopsExitStillReportsItsCodeOnStandardError) {
  Start();
  try {
    CloseDoor(door.run, 100, "Sysop exit.", false);
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.report, "Sysop exit. (exit code 100)");
    EXPECT_EQ(Row(5), "");
    return;
  }
  ADD_FAILURE() << "CloseDoor returned";
}

TEST_F(ModemNode, DoorDoneClosesThePortWithoutDroppingTheLine) {
  Start();
  // DoorDone closes the port without going through LeaveTheLine, so neither the farewell text nor
  // a DTR drop may appear.
  const int drops_before = door.line.dtr_drops();
  DoorDone(door.run);
  EXPECT_FALSE(door.run.uart.open);
  EXPECT_EQ(door.line.dtr_drops(), drops_before);
  EXPECT_EQ(door.TakeWire(), "");
  EXPECT_TRUE(door.line.Carrier());
}

TEST_F(ModemNode, RunTimeErrorAfterTheOpenClosesThePortFirst) {
  Start();
  EXPECT_EQ(ExitCodeOf([&] { RunTimeError(door.run, 2, "C:\\MISSING"); }), 2);
  EXPECT_FALSE(door.run.uart.open);
}

TEST_F(ModemNode, CaptureFileThatCannotBeCreatedEndsStartUpWithThePortClosed) {
  // The records are written by hand instead of through Start, because DoorStartup is expected to
  // end the program and has to run inside ExitCodeOf.
  info.SetBool(DoorInfo::kCaptureOn, true);
  config.SetStr(BoardConfig::kCaptureDir, board.dir() + "/no-such-dir");
  board.Write("CONFIG.1", RecordBytes(config));
  board.Write("KORDOOR.1", RecordBytes(info));
  EXPECT_EQ(ExitCodeOf([&] { DoorStartup(door.run); }), 3);
  EXPECT_FALSE(door.run.uart.open);
}

TEST_F(ModemNode, ShortStringTableEndsStartUpBeforeThePortOpens) {
  board.Write("STRS1.1", std::vector<std::uint8_t>(10 * 256, 0));
  info.SetU8(DoorInfo::kLanguage, 1);
  board.Write("CONFIG.1", RecordBytes(config));
  board.Write("KORDOOR.1", RecordBytes(info));
  EXPECT_EQ(ExitCodeOf([&] { DoorStartup(door.run); }), 100);
  EXPECT_FALSE(door.run.uart.open);
  // A closed port alone could also mean one that was opened and closed again; the empty list of
  // framings shows that the line was never set up.
  EXPECT_TRUE(door.line.framings().empty());
  EXPECT_FALSE(board.Exists("NODE.1"));
}

}  // namespace
}  // namespace kit
