/*
 * Runs whole door programs inside the test process through RunDoor and checks what a caller of
 * main would see: exit codes, printed texts and parameters. The bodies are lambdas that write into
 * the test's own variables, which are read once the run is over.
 */
#include "doorkit/run_door.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/core/door_end.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

// A door program run in this process: no terminal, no sound, nothing on a line.
class RunDoorTest : public ::testing::Test {
 protected:
  RunDoorTest() {
    setenv("DOORKIT_LOCAL", "none", 1);
    setenv("DOORKIT_SOUND", "none", 1);
  }

  // `args` is taken by value because argv needs writable strings that live through the call; the
  // closing null is not counted in argc.
  int Run(std::vector<std::string> args, const DoorBody& body) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return RunDoor(static_cast<int>(args.size()), argv.data(), kAbout, body);
  }

  // `usage` is left empty, so the help test gets the standard synopsis and options.
  static constexpr DoorAbout kAbout{"hello", "2.5", "Greets the caller."};
  std::vector<std::string> log_;
};

TEST_F(RunDoorTest, CleanupsRunOnceInOrderOnEveryEnd) {
  struct Case {
    const char* what;
    int exit_code;  // -1: the body returns
    int expected;
  } cases[] = {{"the body returns", -1, 0}, {"an early end", 3, 3}, {"a run-time error", 100, 100}};
  for (const Case& c : cases) {
    log_.clear();
    const int rc = Run({"hello"}, [&](DoorRun& run) {
      OnDoorEnd(run, [&] { log_.push_back("first"); });
      OnDoorEnd(run, [&] { log_.push_back("second"); });
      // Ends the door after both cleanups are registered; -1 skips this and lets the body return,
      // which gives 0.
      if (c.exit_code >= 0) dos::ExitProgram(c.exit_code, "ended");
    });
    EXPECT_EQ(rc, c.expected) << c.what;
    EXPECT_THAT(log_, ::testing::ElementsAre("first", "second")) << c.what;
  }
}

// A cleanup that ends the program stops no other; the door's own ending keeps its code,
// and on a normal end the cleanup's ending is the program's.
TEST_F(RunDoorTest, ACleanupThatEndsTheProgramLeavesTheOthersToRun) {
  struct Case {
    int door_exit;  // -1: the body returns
    int expected;
  } cases[] = {{4, 4}, {-1, 9}};
  for (const Case& c : cases) {
    log_.clear();
    const int rc = Run({"hello"}, [&](DoorRun& run) {
      OnDoorEnd(run, [&] {
        log_.push_back("cleanup");
        // With door code 4 this 9 is dropped and 4 stands; when the body returns, nothing came
        // before it and the 9 becomes the exit code.
        dos::ExitProgram(9);
      });
      OnDoorEnd(run, [&] { log_.push_back("next"); });
      if (c.door_exit >= 0) dos::ExitProgram(c.door_exit);
    });
    EXPECT_EQ(rc, c.expected) << c.door_exit;
    EXPECT_THAT(log_, ::testing::ElementsAre("cleanup", "next")) << c.door_exit;
  }
}

TEST_F(RunDoorTest, HelpAndVersionComeFromTheDoorsAboutAndTheBodyNeverRuns) {
  bool ran = false;
  ::testing::internal::CaptureStdout();
  // The path in argv[0] shows that just its last part, "hello", is printed as the name.
  EXPECT_EQ(Run({"/usr/games/hello", "--version"}, [&](DoorRun&) { ran = true; }), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hello 2.5 (door kit " DOORKIT_VERSION ")\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Run({"hello", "--help"}, [&](DoorRun&) { ran = true; }), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(help, ::testing::StartsWith("Usage: hello [--dropfile PATH] [NODE] [QUICK]\n"
                                          "Greets the caller.\n\n"));
  EXPECT_THAT(help, ::testing::HasSubstr("  --dropfile PATH  "));
  EXPECT_FALSE(ran);
}

TEST_F(RunDoorTest, TheDropFileOptionBecomesTheSettingAndLeavesTheParameters) {
  std::string drop, first;
  // The option and its path are taken out, so "3", the third argument, becomes parameter 1. The
  // body never starts the door, so the drop file need not exist.
  const int rc = Run({"hello", "--dropfile", "/bbs/node3/DOOR.SYS", "3"}, [&](DoorRun& run) {
    drop = run.dos.GetEnv("DOORKIT_DROPFILE");
    first = run.dos.ParamStr(1);
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(drop, "/bbs/node3/DOOR.SYS");
  EXPECT_EQ(first, "3");
}

}  // namespace
}  // namespace kit
