/*
 * Checks how a run-time error ends the program: the hook first, then one console line, then the
 * exit code. The exit arrives as a thrown dos::ProgramExit, which the tests catch to read its code
 * and report. Callbacks record what happened, so order and repeats can be compared.
 */
#include "kit/core/runtime_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/test_door.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

// Runs a run-time error and returns the exit code it ends with.
int ExitCodeOf(DoorRun& run, int code, std::string_view path) {
  try {
    RunTimeError(run, code, path);
  } catch (const dos::ProgramExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "RunTimeError returned";
  // Matches none of the codes the tests expect, so the caller's comparison fails as well.
  return -1;
}

class RunTimeErrorEnd : public ::testing::Test {
 protected:
  testing::TestDoor door;
  // Bound to the member above, so it must stay declared after door.
  DoorRun& run = door.run;
};

TEST_F(RunTimeErrorEnd, ClosesFirstThenPrintsOneLineAndExitsWithTheNumber) {
  std::vector<std::string> events;
  run.hooks.before_runtime_error = [&](DoorRun&) { events.push_back("hook"); };
  run.host.console_line = [&](std::string_view line) { events.push_back(std::string(line)); };
  EXPECT_EQ(ExitCodeOf(run, 2, "C:\\BBS\\CONFCFG.1"), 2);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "hook", "Runtime error 2: File not found (C:\\BBS\\CONFCFG.1)"}));
}

TEST_F(RunTimeErrorEnd, WorksWithoutHooks) {
  EXPECT_EQ(ExitCodeOf(run, 100, "C:\\STRS.1"), 100);
}

TEST_F(RunTimeErrorEnd, TheExitCarriesTheLineForStandardError) {
  // Caught here rather than through ExitCodeOf, which would lose the report.
  try {
    RunTimeError(run, 3, "D:\\NOWHERE\\KORCAP.1");
  } catch (const dos::ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.report, "Runtime error 3: Path not found (D:\\NOWHERE\\KORCAP.1)");
    return;
  }
  ADD_FAILURE() << "RunTimeError returned";
}

TEST_F(RunTimeErrorEnd, AFailureInsideTheHookDoesNotRunItAgain) {
  int hook_runs = 0;
  std::vector<std::string> lines;
  run.hooks.before_runtime_error = [&](DoorRun& r) {
    ++hook_runs;
    // This inner exit unwinds through the hook and the outer call, so the outer error 2 never
    // prints its line and the code is 5. The same unwinding clears the guard's flag.
    RunTimeError(r, 5, "C:\\PORT");
  };
  run.host.console_line = [&](std::string_view line) { lines.push_back(std::string(line)); };
  EXPECT_EQ(ExitCodeOf(run, 2, "C:\\X"), 5);
  EXPECT_EQ(hook_runs, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"Runtime error 5: File access denied (C:\\PORT)"});
  // The guard is released: the next run-time error runs the hook again.
  run.hooks.before_runtime_error = [&](DoorRun&) { ++hook_runs; };
  // This hook returns normally, so the original code 103 stands.
  EXPECT_EQ(ExitCodeOf(run, 103, "C:\\Y"), 103);
  EXPECT_EQ(hook_runs, 2);
}

}  // namespace
}  // namespace kit
