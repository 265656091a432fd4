/*
 * Checks the error texts and the order of steps in RunTimeError: the hook, the console line, then
 * the exit. The exit arrives as a thrown ProgramExit, so the tests catch it, and the callbacks
 * record what ran before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"

namespace dos {
namespace {

TEST(ErrorMeaning, NamesEveryDosNumber) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {kFileNotFound, "File not found"},
      {kPathNotFound, "Path not found"},
      {kTooManyOpenFiles, "Too many open files"},
      {kAccessDenied, "File access denied"},
      {kReadPastEnd, "Read past end of file"},
      {kDiskWriteError, "Disk write error"},
      {kFileNotOpen, "File not open"},
      {42, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ErrorMeaning(c.code), c.text) << c.code;
}

// Runs a run-time error and returns the exit code it ends with.
int ExitCodeOf(const Dos& dos, int code, std::string_view path) {
  try {
    RunTimeError(dos, code, path);
  } catch (const ProgramExit& e) {
    // A plain return from RunTimeError skips this and ends in the failure below, with -1, which no
    // test expects as a code.
    return e.code;
  }
  ADD_FAILURE() << "RunTimeError returned";
  return -1;
}

TEST(RunTimeError, ClosesFirstThenPrintsOneLineAndExitsWithTheNumber) {
  Dos dos;
  std::vector<std::string> events;
  dos.before_runtime_error = [&] { events.push_back("hook"); };
  // The view points into a string local to RunTimeError, which is gone once the exception unwinds,
  // so the text is copied.
  dos.console_line = [&](std::string_view line) { events.push_back(std::string(line)); };
  EXPECT_EQ(ExitCodeOf(dos, 2, "C:\\BBS\\CONFCFG.1"), 2);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "hook", "Runtime error 2: File not found (C:\\BBS\\CONFCFG.1)"}));
}

TEST(RunTimeError, WorksWithoutHooks) {
  Dos dos;
  // Neither callback is set, so RunTimeError has to test each one before calling it.
  EXPECT_EQ(ExitCodeOf(dos, 100, "C:\\STRS.1"), 100);
}

TEST(RunTimeError, TheExitCarriesTheLineForStandardError) {
  Dos dos;
  try {
    RunTimeError(dos, 3, "D:\\NOWHERE\\KORCAP.1");
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.report, "Runtime error 3: Path not found (D:\\NOWHERE\\KORCAP.1)");
    return;
  }
  ADD_FAILURE() << "RunTimeError returned";
}

TEST(RunTimeError, AFailureInsideTheHookDoesNotRunItAgain) {
  Dos dos;
  int hook_runs = 0;
  std::vector<std::string> lines;
  // The inner call finds the guard set, skips the hook, prints its line and throws. That exception
  // passes through the outer call before it has built its own line, so the exit code is 5, not 2,
  // and a single line is printed.
  dos.before_runtime_error = [&] {
    ++hook_runs;
    RunTimeError(dos, 5, "C:\\PORT");
  };
  dos.console_line = [&](std::string_view line) { lines.push_back(std::string(line)); };
  EXPECT_EQ(ExitCodeOf(dos, 2, "C:\\X"), 5);
  EXPECT_EQ(hook_runs, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"Runtime error 5: File access denied (C:\\PORT)"});
  // The guard is released: the next run-time error runs the hook again.
  dos.before_runtime_error = [&] { ++hook_runs; };
  // The guard's destructor also runs when an exception leaves the hook. A plain reset after the
  // hook call would have been skipped, and the count would stay at 1.
  EXPECT_EQ(ExitCodeOf(dos, 103, "C:\\Y"), 103);
  EXPECT_EQ(hook_runs, 2);
}

}  // namespace
}  // namespace dos
