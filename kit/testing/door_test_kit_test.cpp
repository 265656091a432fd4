// The door authors' test kit on small door bodies: the scripted caller and sysop, the fake
// clock, and what the call left on both screens, in NODE.n and in the exit code.
#include "kit/testing/door_test_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "kit/comm/comm.h"
#include "kit/comm/shutdown.h"
#include "kit/core/door_end.h"
#include "kit/core/door_run.h"
#include "kit/core/node_status_file.h"
#include "kit/input/input.h"
#include "kit/input/screen_size.h"
#include "kit/output/output.h"
#include "kit/run/startup.h"
#include "platform/dos/program_exit.h"
#include "platform/pc/scan_codes.h"
#include "text/text_helpers.h"

namespace kit::testing {
namespace {

// The hello door: a greeting in yellow, a question, the answer.
void Hello(DoorRun& run) {
  DoorStartup(run);
  PrintLn(run, "@X0EHello, @USERNAME@!@X07");
  Print(run, "Your favourite colour? ");
  const text::Str colour = InputLine(run, 20);
  PrintLn(run, "");
  PrintLn(run, "So it is " + colour + ".");
  DoorDone(run);
}

TEST(DoorTestKit, CallerSeesTheGreetingInColourAndTheAnswer) {
  DoorTest call({.caller_name = "Ann Caller"});
  call.CallerTypes("blue\r");
  const CallOutcome out = call.Run(Hello);

  EXPECT_EQ(out.exit_code, 0);
  const int greeting = out.caller_screen.FindRow("Hello, Ann Caller!");
  ASSERT_NE(greeting, 0) << out.caller_screen.Text();
  EXPECT_EQ(out.caller_screen.Row(greeting), "Hello, Ann Caller!");
  EXPECT_EQ(out.caller_screen.ColourAt(1, greeting), 0x0E);
  EXPECT_EQ(out.caller_screen.Row(greeting + 1), "Your favourite colour? blue");
  EXPECT_EQ(out.caller_screen.ColourAt(1, greeting + 1), 0x07);
  // InputLine ends its line; the door's PrintLn("") leaves one blank.
  EXPECT_EQ(out.caller_screen.Row(greeting + 2), "");
  EXPECT_EQ(out.caller_screen.Row(greeting + 3), "So it is blue.");
  // The sysop's screen shows the same conversation below the status bar.
  EXPECT_NE(out.local_screen.FindRow("So it is blue."), 0) << out.local_screen.Text();
  EXPECT_GT(out.local_screen.FindRow("So it is blue."), 2);
}

TEST(DoorTestKit, PlainTextCallerGetsNoEscapeSequences) {
  DoorTest call({.ansi = false});
  call.CallerTypes("red\r");
  const CallOutcome out = call.Run(Hello);
  EXPECT_EQ(out.caller_bytes.find('\x1b'), std::string::npos) << out.caller_bytes;
  EXPECT_NE(out.caller_screen.FindRow("So it is red."), 0) << out.caller_screen.Text();
}

// Each step waits until the door has taken the one before: input the door throws away
// between two prompts does not swallow the second answer.
TEST(DoorTestKit, EachStepWaitsForTheDoorToAsk) {
  DoorTest call;
  call.CallerTypes("one\r").CallerTypes("two\r");
  const CallOutcome out = call.Run([](DoorRun& run) {
    DoorStartup(run);
    const text::Str first = InputLine(run, 10);
    ComFlushInput(run);
    const text::Str second = InputLine(run, 10);
    PrintLn(run, "");
    PrintLn(run, "[" + first + "][" + second + "]");
    DoorDone(run);
  });
  EXPECT_NE(out.caller_screen.FindRow("[one][two]"), 0) << out.caller_screen.Text();
}

// A pause lets the fake clock run: the door sees the key come 90 seconds into the call.
TEST(DoorTestKit, PauseMovesTheFakeClock) {
  DoorTest call;
  call.Pause(90'000).CallerTypes("x");
  const CallOutcome out = call.Run([](DoorRun& run) {
    DoorStartup(run);
    WaitKey(run);
    PrintLn(run, text::TimeStr(run.machine.Now()));
    DoorDone(run);
  });
  EXPECT_NE(out.caller_screen.FindRow("12:01:30"), 0) << out.caller_screen.Text();
  EXPECT_GE(out.elapsed_ms, 90'000u);
  EXPECT_LT(out.elapsed_ms, 91'000u);
}

// After a pause the next step comes at its moment even to a door that is busy then (here
// one that only delays and looks at its line), not only when it next waits for input.
TEST(DoorTestKit, StepAfterAPauseReachesABusyDoorAtItsMoment) {
  DoorTest call;
  call.Pause(5'000).CallerTypes("x");
  const CallOutcome out = call.Run([](DoorRun& run) {
    DoorStartup(run);
    for (int i = 0; i < 600 && !ComCharReady(run); ++i) run.machine.DelayMs(100);
    PrintLn(run, text::TimeStr(run.machine.Now()));
    DoorDone(run);
  });
  EXPECT_NE(out.caller_screen.FindRow("12:00:05"), 0) << out.caller_screen.Text();
}

TEST(DoorTestKit, SysopKeysReachTheDoorAndTheSysopKeyDispatch) {
  DoorTest typed;
  typed.SysopTypes("local\r");
  const CallOutcome line = typed.Run(Hello);
  EXPECT_NE(line.caller_screen.FindRow("So it is local."), 0) << line.caller_screen.Text();

  DoorTest exit;
  exit.SysopPresses(pc::scan::kAltX);
  const CallOutcome out = exit.Run(Hello);
  EXPECT_EQ(out.exit_code, 100);
  EXPECT_EQ(out.exit_report, "Sysop exit. (exit code 100)");
}

// A door that waits on with the script done: the caller hangs up after the linger, and
// the door ends on the lost carrier.
TEST(DoorTestKit, CallerHangsUpWhenTheScriptIsDone) {
  DoorTest call;
  call.LingerMs(30'000);
  const CallOutcome out = call.Run(Hello);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.exit_report, "Lost carrier");
  EXPECT_GE(out.elapsed_ms, 30'000u);

  DoorTest early;
  early.CallerTypes("gr").CallerHangsUp();
  EXPECT_EQ(early.Run(Hello).exit_report, "Lost carrier");
}

// A door that never looks at its caller's line would keep the test waiting for ever: the
// run gives up on it, with an error, well after the caller hung up.
TEST(DoorTestKit, DoorThatNeverEndsIsGivenUpOn) {
  DoorTest call;
  call.LingerMs(1000);
  std::string error;
  try {
    call.Run([](DoorRun& run) {
      DoorStartup(run);
      for (;;) run.machine.IdlePoll();
    });
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "the door did not end after the caller hung up");
}

TEST(DoorTestKit, NodeStatusAndBoardFilesAreReadBack) {
  DoorTest call({.caller_name = "Bo Brandt", .node = 3, .files = {{"NOTE.TXT", "a note"}}});
  std::string seen;
  const CallOutcome out = call.Run([&](DoorRun& run) {
    DoorStartup(run);
    seen = std::string(run.dos.GetEnv("KORVEX")) + "|" + std::to_string(run.NodeNumber);
    WriteNodeStatus(run, 5, "In the test door");
    DoorDone(run);
  });
  EXPECT_EQ(seen, call.BoardPath() + "|3");
  ASSERT_TRUE(out.node_status.has_value());
  EXPECT_EQ(out.node_status->status, 5);
  EXPECT_EQ(out.node_status->text, "In the test door");
  EXPECT_EQ(out.node_status->user_name, "Bo Brandt");
  EXPECT_TRUE(std::filesystem::exists(call.BoardPath() + "/NOTE.TXT"));
}

// The caller's screen as it stood at each snapshot: before and after the caller's answer.
TEST(DoorTestKit, SnapshotsKeepTheCallersScreenOfThatMoment) {
  DoorTest call;
  call.Snapshot().CallerTypes("green\r").Snapshot();
  const CallOutcome out = call.Run([](DoorRun& run) {
    DoorStartup(run);
    Print(run, "Colour? ");
    InputLine(run, 10);
    PrintLn(run, "@X0AThanks.@X07");
    WaitKey(run);
  });
  ASSERT_EQ(out.snapshots.size(), 2u);
  const int prompt = out.snapshots[0].FindRow("Colour?");
  ASSERT_NE(prompt, 0) << out.snapshots[0].Text();
  EXPECT_EQ(out.snapshots[0].Row(prompt), "Colour?");
  EXPECT_EQ(out.snapshots[0].FindRow("Thanks."), 0);
  EXPECT_EQ(out.snapshots[1].Row(prompt), "Colour? green");
  EXPECT_EQ(out.snapshots[1].Row(prompt + 1), "Thanks.");
  EXPECT_EQ(out.snapshots[1].ColourAt(1, prompt + 1), 0x0A);
}

// A door that asks the caller's terminal where its cursor is gets the answer on the line;
// a terminal set not to answer sends nothing.
TEST(DoorTestKit, TerminalAnswersTheCursorPositionRequest) {
  const auto ask = [](std::string& answer) {
    return [&answer](DoorRun& run) {
      DoorStartup(run);
      GotoXY(run, 70, 20);
      ComSendText(run, "\x1b[6n");
      for (std::uint8_t c = 0; c != 'R' && c != 'x';)
        answer.push_back(static_cast<char>(c = WaitKey(run)));
      DoorDone(run);
    };
  };
  std::string answer;
  DoorTest asks({.terminal_rows = 24});
  asks.Pause(1000).CallerTypes("x");
  asks.Run(ask(answer));
  EXPECT_EQ(answer, "\x1b[20;70R");

  std::string silent;
  DoorTest quiet({.terminal_answers = false});
  quiet.CallerTypes("x");
  quiet.Run(ask(silent));
  EXPECT_EQ(silent, "x");
}

// Started with a DOOR.SYS alone, the door runs on the built-in board: the caller and the
// sysop from the drop file, the files it writes in the board directory.
TEST(DoorTestKit, DropFileAloneRunsOnTheBuiltInBoard) {
  DoorTest call({.start = TestBoard::Start::kDropFile,
                 .caller_name = "Dee Drop",
                 .node = 4,
                 .sysop_name = "Sam Sysop"});
  std::string seen;
  const CallOutcome out = call.Run([&](DoorRun& run) {
    DoorStartup(run);
    seen = run.dos.GetEnv("KORVEX") + "|" + std::string(run.config.SysopName().view()) + "|" +
           std::to_string(run.NodeNumber);
    WriteNodeStatus(run, 5, "In the test door");
    PrintLn(run, "Hello, @USERNAME@!");
    DoorDone(run);
  });
  EXPECT_EQ(seen, "|Sam Sysop|4");
  EXPECT_EQ(out.exit_code, 0) << out.exit_report;
  EXPECT_NE(out.caller_screen.FindRow("Hello, Dee Drop!"), 0) << out.caller_screen.Text();
  ASSERT_TRUE(out.node_status.has_value());
  EXPECT_EQ(out.node_status->user_name, "Dee Drop");
}

// What the door registered to run at its end runs once, on a normal end and on a lost
// carrier alike.
TEST(DoorTestKit, EndCleanupsRunOnceOnEveryEnd) {
  for (bool hang_up : {false, true}) {
    DoorTest call;
    if (!hang_up) call.CallerTypes("red\r");
    call.LingerMs(1000);
    int runs = 0;
    const CallOutcome out = call.Run([&](DoorRun& run) {
      OnDoorEnd(run, [&] { ++runs; });
      Hello(run);
    });
    EXPECT_EQ(out.exit_report, hang_up ? "Lost carrier" : "");
    EXPECT_EQ(runs, 1) << (hang_up ? "hung up" : "normal end");
  }
}

// A telnet caller: the door's telnet end and the caller's client agree, nothing of the
// protocol reaches the caller's screen, and the client's window size (not a probe: this
// terminal answers none) is what the door learns, before a resize and after it.
TEST(DoorTestKit, TelnetCallerReportsItsWindowAndItsResize) {
  DoorTest call(
      {.terminal_columns = 100, .terminal_rows = 30, .telnet = true, .terminal_answers = false});
  call.CallerTypes("blue\r").CallerResizes(120, 40).CallerTypes("x");
  const auto size = [](DoorRun& run) {
    const ScreenSize s = CallerScreenSize(run);
    return std::to_string(s.columns) + "x" + std::to_string(s.rows);
  };
  const CallOutcome out = call.Run([&](DoorRun& run) {
    DoorStartup(run);
    PrintLn(run, "Hello, @USERNAME@! " + size(run));
    const text::Str colour = InputLine(run, 20);
    WaitKey(run);
    PrintLn(run, colour + " " + size(run));
    DoorDone(run);
  });
  EXPECT_EQ(out.caller_screen.Row(1), "Hello, Test Caller! 100x30") << out.caller_screen.Text();
  EXPECT_EQ(out.caller_screen.Row(2), "blue");
  EXPECT_EQ(out.caller_screen.Row(3), "blue 120x40");
  EXPECT_EQ(out.caller_screen.columns(), 120);
  EXPECT_EQ(out.caller_bytes.substr(0, 1), "\xff");  // the telnet greeting went first
}

// A cleanup that ends the program gives the exit code of a door whose body returned; after
// an earlier end (the caller hung up) the first ending stands.
TEST(DoorTestKit, CleanupThatEndsTheProgramEndsItOnlyAfterAReturn) {
  for (bool hang_up : {false, true}) {
    DoorTest call;
    if (!hang_up) call.CallerTypes("red\r");
    call.LingerMs(1000);
    const CallOutcome out = call.Run([](DoorRun& run) {
      OnDoorEnd(run, [] { dos::ExitProgram(3, "cleanup failed"); });
      Hello(run);
    });
    EXPECT_EQ(out.exit_code, hang_up ? 0 : 3);
    EXPECT_EQ(out.exit_report, hang_up ? "Lost carrier" : "cleanup failed");
  }
}

TEST(DoorTestKit, ScreenReadsItsCellsAndRefusesOthers) {
  TestScreen screen(3, 2, {{'a', 0x1E}, {' ', 7}, {' ', 7}, {' ', 7}, {'b', 7}, {' ', 7}});
  EXPECT_EQ(screen.Row(1), "a");
  EXPECT_EQ(screen.Text(), "a\n b\n");
  EXPECT_EQ(screen.FindRow("b"), 2);
  EXPECT_EQ(screen.FindRow("c"), 0);
  EXPECT_EQ(screen.ColourAt(1, 1), 0x1E);
  EXPECT_THROW(screen.CharAt(4, 1), std::out_of_range);
  EXPECT_THROW(screen.Row(3), std::out_of_range);
}

}  // namespace
}  // namespace kit::testing
