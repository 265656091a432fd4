#include "kit/output/capture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

class Capture : public ::testing::Test {
 protected:
  Capture() {
    run.config.SetStr(BoardConfig::kCaptureDir, dir.string());
    run.NodeNumber = 3;
    run.info.SetU8(DoorInfo::kNode, 7);  // the files take the door record's node
    run.state().ScreenRows = 25;
    door.machine.console.ResetTextMode();
  }
  ~Capture() override { run.CaptureFile.Close(); }

  std::string Slurp(const std::string& name) {
    // Binary mode keeps the line ends as \r\n for the comparison. A file that does not exist also
    // reads as "".
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // A completed line on the local screen: the text, then the line end.
  void ScreenLine(const std::string& s) { door.machine.console.WriteLine(s); }
  // What CaptureLine writes for a row showing s: "hello" gets 75 spaces and the line end. s must
  // not exceed 80 characters, or the unsigned subtraction wraps.
  static std::string Line(const std::string& s) {
    return s + std::string(80 - s.size(), ' ') + "\r\n";
  }

  testing::TestDoor door;
  DoorRun& run = door.run;
  dos::testing::TempDir temp;
  fs::path dir = temp.path();
};

TEST_F(Capture, StartUpCreatesTheFileSharedDenyNone) {
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  EXPECT_EQ(run.dos.file_mode, 0x42);
  EXPECT_TRUE(run.CaptureFile.is_open());
  EXPECT_TRUE(fs::exists(dir / "KORCAP.7"));
  EXPECT_FALSE(fs::exists(dir / "KORCAP.3"));
}

TEST_F(Capture, StartUpWithCaptureOffOpensNothing) {
  // Kept for comparison: with capture off, start-up must leave the sharing mode as it found it.
  std::uint8_t mode = run.dos.file_mode;
  OpenCaptureFile(run);
  EXPECT_FALSE(run.CaptureFile.is_open());
  EXPECT_EQ(run.dos.file_mode, mode);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Capture, ExistingFileIsAppendedTo) {
  WriteFile("KORCAP.7", Line("old"));
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  ScreenLine("hello");
  CaptureLine(run);
  CloseCaptureFile(run);
  EXPECT_EQ(Slurp("KORCAP.7"), Line("old") + Line("hello"));
}

TEST_F(Capture, FailureToOpenIsARunTimeError) {
  run.config.SetStr(BoardConfig::kCaptureDir, (dir / "missing").string());
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  bool port_closed = false;
  run.hooks.before_runtime_error = [&](DoorRun&) { port_closed = true; };
  try {
    OpenCaptureFile(run);
    FAIL() << "no run-time error";
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.code, 3);  // path not found
  }
  EXPECT_TRUE(port_closed);
}

TEST_F(Capture, LineIsTheRowAboveTheCursorWithoutColours) {
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  // A colour other than the default, so attribute bytes copied by mistake would show up in the
  // file.
  door.machine.console.SetTextAttr(0x1E);
  ScreenLine("hello");
  CaptureLine(run);
  CloseCaptureFile(run);
  EXPECT_EQ(Slurp("KORCAP.7"), Line("hello"));
}

TEST_F(Capture, ScrolledWindowUnderTheBarGivesOnlyWhatTheRowShows) {
  pc::Console& c = door.machine.console;
  for (int col = 1; col <= 80; ++col) door.machine.video.Put(col, 1, 'B', 0x1F);  // the bar
  c.Window(1, 3, 80, 25);
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  for (int i = 1; i <= 30; ++i) {
    c.SetTextAttr(static_cast<std::uint8_t>(i));
    ScreenLine("line " + std::to_string(i));
  }
  CaptureLine(run);
  std::string full(80, '=');
  c.Write(full);  // wraps: the cursor is on the next row
  CaptureLine(run);
  CloseCaptureFile(run);
  EXPECT_EQ(Slurp("KORCAP.7"), Line("line 30") + full + "\r\n");
}

TEST_F(Capture, WriteFailureIsARunTimeError) {
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  ScreenLine("lost");
  // No byte more fits in a file (a file size limit): every write fails as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  int code = 0;
  try {
    CaptureLine(run);
  } catch (const dos::ProgramExit& e) {
    code = e.code;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(code, 101);  // disk write error
  EXPECT_EQ(Slurp("KORCAP.7"), "");
}

TEST_F(Capture, NothingIsWrittenWithCaptureOffOrOnTheFirstRow) {
  run.info.SetBool(DoorInfo::kCaptureOn, true);
  OpenCaptureFile(run);
  door.machine.console.Write("typed");  // no line end: the cursor stays on row 1
  CaptureLine(run);
  // Only the flag goes off; the file stays open. The next line end puts the cursor on row 2, where
  // there is a row to copy, so the flag alone holds it back.
  run.info.SetBool(DoorInfo::kCaptureOn, false);
  ScreenLine("");
  CaptureLine(run);
  CloseCaptureFile(run);
  EXPECT_EQ(Slurp("KORCAP.7"), "");
}

TEST_F(Capture, SwitchedOffAndOnTheNewLinesFollowTheOld) {
  ToggleCapture(run);
  EXPECT_TRUE(run.info.CaptureOn());
  ScreenLine("first");
  CaptureLine(run);
  ToggleCapture(run);
  EXPECT_FALSE(run.info.CaptureOn());
  EXPECT_FALSE(run.CaptureFile.is_open());
  // On the screen while capture is off, so it must be missing from the file, and the next
  // ToggleCapture must append rather than start afresh.
  ScreenLine("unseen");
  CaptureLine(run);
  ToggleCapture(run);
  ScreenLine("second");
  CaptureLine(run);
  // Closes the file, which brings the last line to the disk before it is read.
  ToggleCapture(run);
  EXPECT_EQ(Slurp("KORCAP.7"), Line("first") + Line("second"));
}

TEST_F(Capture, SwitchingOnWhereNoFileCanBeMadeIsARunTimeError) {
  run.config.SetStr(BoardConfig::kCaptureDir, (dir / "missing").string());
  EXPECT_THROW(ToggleCapture(run), dos::ProgramExit);
}

// The stamp is the 24-hour time with two digits per field; the clock's last value, 55 in the
// second call, does not appear in it.
TEST_F(Capture, LogLinesAreTimeStampedAndAppended) {
  door.clock.Set({2026, 12, 22, 14, 5, 9, 0});
  WriteLog(run, "Sysop started linechat.");
  door.clock.Set({2026, 12, 22, 14, 7, 0, 55});
  WriteLog(run, "Sysop ended linechat.");
  EXPECT_EQ(Slurp("LOG7.TXT"),
            "14:05:09  Sysop started linechat.\r\n14:07:00  Sysop ended linechat.\r\n");
}

TEST_F(Capture, LogKeepsALongMessageWhole) {
  door.clock.Set({2026, 12, 22, 9, 0, 0, 0});
  // With the eight-character time and two spaces the line comes to 265 characters, more than one
  // text of 255 holds, so joining the pieces first would cut the message.
  std::string message(255, 'm');
  WriteLog(run, message);
  EXPECT_EQ(Slurp("LOG7.TXT"), "09:00:00  " + message + "\r\n");
}

// Checked twice: no log is created where there is none, and an existing one is not added to.
TEST_F(Capture, LocalOnlyRunsWriteNoLog) {
  run.info.SetBool(DoorInfo::kLocalOnly, true);
  WriteLog(run, "Sysop started splitchat.");
  EXPECT_FALSE(fs::exists(dir / "LOG7.TXT"));
  WriteFile("LOG7.TXT", "kept\r\n");
  WriteLog(run, "Sysop ended splitchat.");
  EXPECT_EQ(Slurp("LOG7.TXT"), "kept\r\n");
}

// The same missing directory that ends the run for a capture file only loses the line here.
TEST_F(Capture, LogErrorsAreIgnored) {
  run.config.SetStr(BoardConfig::kCaptureDir, (dir / "missing").string());
  EXPECT_NO_THROW(WriteLog(run, "Sysop started linechat."));
}

}  // namespace
}  // namespace kit
