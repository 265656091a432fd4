/*
 * Runs both ends of a door on a node without a modem and checks what they leave behind: the node
 * status file, the closing lines on the screen, the released state and the report for standard
 * error. The fixture writes the board files and starts the door in its constructor, so a test
 * begins with a running door. CloseDoor ends in a dos::ProgramExit exception, which CloseExitCode
 * turns into a return value and a saved report. Closing also resets run.object, so a test that
 * closes repeatedly has to start the door again in between.
 */
#include "kit/comm/shutdown.h"

#include <gtest/gtest.h>

#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/core/runtime_error.h"
#include "kit/run/startup.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/test_door.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

using testing::RecordBytes;

using pc::testing::ScreenRow;

// A local node (port speed 0) started from a board directory.
class LocalShutdown : public ::testing::Test {
 protected:
  LocalShutdown() {
    BoardConfig config;
    testing::SetUpBoard(door.dos, board, config);
    // At port speed 0 LeaveTheLine returns before it reads this text, even for an ending that asks
    // for it.
    config.SetStr(BoardConfig::kHangUpText, "Bye from the board");
    DoorInfo info;
    info.SetStr(DoorInfo::kUserName, "Ann Caller");
    info.SetI32(DoorInfo::kSecondsLeft, 1800);
    info.SetU8(DoorInfo::kNode, 1);
    testing::WriteBoardFiles(board, config, info);
    DoorStartup(door.run);
  }
  int CloseExitCode(std::uint8_t code, const text::Str& reason, bool hang_up_text) {
    try {
      CloseDoor(door.run, code, reason, hang_up_text);
    } catch (const dos::ProgramExit& e) {
      report = e.report;
      return e.code;
    }
    ADD_FAILURE() << "CloseDoor returned";
    return -1;
  }
  // The size check does not stop the test, so a file of the wrong length is still loaded and the
  // later checks report as well.
  NodeStatus Written() {
    NodeStatus n;
    const auto bytes = board.Read("NODE.1");
    EXPECT_EQ(bytes.size(), 106u);
    n.Load(bytes);
    return n;
  }
  std::string Row(int row) const { return ScreenRow(door.machine.video, row); }

  testing::BoardDir board;
  testing::TestDoor door;
  std::string report;  // the line the last exit leaves for standard error
};

struct Ending {
  const char* reason;
  std::uint8_t code;
  bool hang_up_text;
};

// The order matters: the standard error test picks entries 0, 2 and 5 by index.
const Ending kEndings[] = {
    {"Lost carrier", 0, true}, {"Forced logoff", 0, true}, {"Usertime expired", 0, true},
    {"User timeout", 0, true}, {"Sysop hangup.", 0, true}, {"Sysop exit.", 100, false},
};

TEST_F(LocalShutdown, EveryReasonWritesStatus0AndShowsTheClosingLines) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.reason);
    // The first pass uses the door the constructor started; later passes find the object released
    // by the CloseDoor before them.
    if (!door.run.object) DoorStartup(door.run);
    // Differs from the 1800 seconds in the board file, so the status file can only match if it is
    // written from the live record.
    door.run.info.SetI32(DoorInfo::kSecondsLeft, 777);
    door.machine.console.Write("text of the run");
    EXPECT_EQ(CloseExitCode(e.code, e.reason, e.hang_up_text), e.code);

    const NodeStatus n = Written();
    EXPECT_EQ(n.Status(), 0);
    EXPECT_EQ(n.SecondsLeft(), 777);
    // The row is compared without its trailing blanks, so the banner's last 13 are put back: 60
    // characters of text and 13 blanks make 73.
    EXPECT_EQ(Row(1) + std::string(13, ' '), ExitBanner);
    EXPECT_EQ(Row(2), std::string(76, '\xC4'));
    EXPECT_EQ(Row(3), "\xFE Closing Comport.");
    EXPECT_EQ(Row(4), std::string("\xFE ") + e.reason);
    // A local node keeps the code as passed, so the sysop's exit reports it.
    EXPECT_EQ(Row(5), e.code ? "\xFE BBS closed with error: 100" : "");
    EXPECT_EQ(Row(6), "");
    EXPECT_EQ(door.run.object, nullptr);
  }
}

TEST_F(LocalShutdown, EveryEndingLeavesItsReasonAsOneLineForStandardError) {
  // A zero code leaves the reason alone, a non-zero code is appended in brackets, and an empty
  // reason is replaced by "Door closed".
  const std::pair<Ending, const char*> cases[] = {
      {kEndings[0], "Lost carrier"},
      {kEndings[2], "Usertime expired"},
      {kEndings[5], "Sysop exit. (exit code 100)"},
      {{"", 3, true}, "Door closed (exit code 3)"},
  };
  for (const auto& [e, line] : cases) {
    if (!door.run.object) DoorStartup(door.run);
    EXPECT_EQ(CloseExitCode(e.code, e.reason, e.hang_up_text), e.code);
    EXPECT_EQ(report, line);
  }
}

TEST_F(LocalShutdown, EmptyReasonShowsNoReasonLine) {
  EXPECT_EQ(CloseExitCode(3, "", true), 3);
  EXPECT_EQ(Row(3), "\xFE Closing Comport.");
  EXPECT_EQ(Row(4), "\xFE BBS closed with error: 3");
}

TEST_F(LocalShutdown, LocalScreenIsResetTo80By25TextMode) {
  // Rows, window and colour are all moved off their defaults first, so that the checks below
  // depend on the reset in CloseDoor.
  door.machine.video.SetRows(50);
  door.machine.console.Window(1, 3, 80, 50);
  door.machine.console.TextColor(14);
  CloseExitCode(0, "Lost carrier", true);
  EXPECT_EQ(door.machine.video.rows(), 25);
  EXPECT_EQ(door.machine.console.window_top(), 1);
  EXPECT_EQ(door.machine.console.window_bottom(), 25);
  EXPECT_EQ(door.machine.video.Attr(1, 1), 0x07);
  // Banner, rule, port line and reason fill rows 1 to 4, and code 0 adds no error line, so the
  // cursor rests in row 5.
  EXPECT_EQ(door.machine.video.cursor_row(), 5);
}

TEST_F(LocalShutdown, OpenCaptureFileIsClosedAndKeepsItsLines) {
  door.run.info.SetBool(DoorInfo::kCaptureOn, true);
  ASSERT_EQ(door.run.CaptureFile.Create(door.dos, board.dir() + "\\KORCAP.1"), 0);
  door.run.CaptureFile.WriteLine("captured");
  CloseExitCode(0, "Sysop hangup.", true);
  EXPECT_FALSE(door.run.CaptureFile.is_open());
  const auto bytes = board.Read("KORCAP.1");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "captured\r\n");
}

TEST_F(LocalShutdown, CaptureSwitchOnWithoutAnOpenFileIsNoError) {
  // The switch is on but no file was created, so releasing the capture has to cope with a file
  // that is not open.
  door.run.info.SetBool(DoorInfo::kCaptureOn, true);
  EXPECT_EQ(CloseExitCode(0, "Lost carrier", true), 0);
}

TEST_F(LocalShutdown, SavedScreenIsReleased) {
  // CloseDoor frees this through the run's release_saved_screen hook and skips the step when the
  // hook is not set.
  door.run.SavedScreen = std::make_unique<std::vector<std::uint8_t>>(4000);
  CloseExitCode(0, "Lost carrier", true);
  EXPECT_EQ(door.run.SavedScreen, nullptr);
}

TEST_F(LocalShutdown, RunTimeErrorLeavesTheLastNodeStatusWhole) {
  // A run-time error must not write a closing status as CloseDoor does: the file has to stay the
  // same byte for byte, still with status 29.
  WriteNodeStatus(door.run, 29, "");
  const auto before = board.Read("NODE.1");
  try {
    RunTimeError(door.run, dos::kDiskWriteError, "C:\\KORCAP.1");
    ADD_FAILURE() << "RunTimeError returned";
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.code, 101);
  }
  EXPECT_EQ(board.Read("NODE.1"), before);
  EXPECT_EQ(Written().Status(), 29);
}

TEST_F(LocalShutdown, DoorDoneReleasesAndLeavesScreenAndNodeStatusAlone) {
  WriteNodeStatus(door.run, 6, "");
  const auto node_before = board.Read("NODE.1");
  door.machine.console.Write("the pager's last screen");
  const std::string row_before = Row(door.machine.video.cursor_row());
  door.run.info.SetBool(DoorInfo::kCaptureOn, true);
  ASSERT_EQ(door.run.CaptureFile.Create(door.dos, board.dir() + "\\KORCAP.1"), 0);

  DoorDone(door.run);
  EXPECT_EQ(door.run.object, nullptr);
  EXPECT_FALSE(door.run.CaptureFile.is_open());
  EXPECT_EQ(board.Read("NODE.1"), node_before);
  EXPECT_EQ(Row(door.machine.video.cursor_row()), row_before);
  // CloseDoor's text mode reset would have put the window top back to 1; the 3 shows that DoorDone
  // left the console as it was.
  EXPECT_EQ(door.machine.console.window_top(), 3);
  // ClosePort clears the hook along with the port, so a run-time error after DoorDone does not try
  // to close it again.
  EXPECT_FALSE(door.run.hooks.before_runtime_error);
}

}  // namespace
}  // namespace kit
