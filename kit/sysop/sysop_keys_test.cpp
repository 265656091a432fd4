// The sysop's extended keys as both key readers meet them: GetKey at a prompt and
// ChatGetKey in the line chat. One table names every key, what it does and where.
#include "kit/sysop/sysop_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/node_status.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/chat.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/pc/scan_codes.h"
#include "platform/testing/control_text.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

using testing::ExitCodeOf;
using testing::ScreenRow;
using testing::ScreenText;

// This is the upper bound ChangeTime clamps to. From kMaxSeconds - 100, five more minutes would
// pass the 32-bit range, so the sum is made in 64 bits and cut back to this value.
constexpr std::int32_t kMaxSeconds = std::numeric_limits<std::int32_t>::max();
using text::testing::kEscText;
const std::string kLineEnd = "\n\r";  // the UART path's line end

// A door with a caller on COM1, its board files in a fresh directory, an hour left, the
// status bar hidden and the sysop's keys typed ahead.
struct KeyDoor {
  // Waiter and keys are attached before anything may wait or read. The time is given and checked
  // next, and the wire is emptied last, so a case can compare the whole wire with what its key
  // sent.
  KeyDoor() {
    door.machine.AttachWaiter(&waiter);
    door.machine.keyboard.AttachSource(&keys);
    DoorRun& run = door.run;
    run.NodeNumber = 1;
    BoardConfig& c = run.config;
    c.SetStr(BoardConfig::kSystemDir, dir.path());
    c.SetStr(BoardConfig::kStringDir, dir.path());
    c.SetStr(BoardConfig::kCaptureDir, dir.path());
    c.SetStr(BoardConfig::kTextDir.At(1), dir.path());
    c.SetStr(BoardConfig::kHangUpText, "BYE");
    c.SetBool(BoardConfig::kLines25, true);
    // Each macro carries its own number and the user-name code, so one printed line such as "M11
    // Carol Caller" proves both that the right macro was picked and that the code was expanded.
    for (int k = 1; k <= BoardConfig::kMacros; ++k)
      c.SetStr(BoardConfig::kMacro.At(k), "M" + std::to_string(k) + " @USERNAME@");
    run.info.SetStr(DoorInfo::kUserName, "Carol Caller");
    run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    run.info.SetU8(DoorInfo::kNode, 1);
    run.info.SetU8(DoorInfo::kLanguage, 1);
    run.info.SetU8(DoorInfo::kPageLength, 24);
    SetString(10, "@X0F");
    SetString(11, "@X0E");
    SetString(71, "Press a key");
    SetString(73, "The sysop shows you a file.");
    SetString(74, "Here it is:");
    // The hour is the base of the time cases: PgUp makes it 3900 seconds and PgDn 3300.
    testing::GiveTime(run, 3600);
    CheckTimeLeft(run);
    door.TakeWire();
  }

  DoorRun& run() { return door.run; }
  DoorState& state() { return door.run.state(); }
  // Entries count from 1: the first 50 lie in block1 and the rest in block2, so entry 71 goes to
  // slot index 71 - 51 = 20. The text must fit its slot, because nothing here cuts it.
  void SetString(int entry, const std::string& s) {
    auto& slot = entry <= 50 ? run().object->block1->slots[entry - 1]
                             : run().object->block2->slots[entry - 51];
    // The slot holds a length byte followed by the characters, so the text starts at index 1.
    slot[0] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), slot.begin() + 1);
  }
  // Sets up the bar without the F10 handler, so the cases do not depend on the code they test.
  // LineCounter is left alone, and the window ends at ScreenRows with no cut to the adapter's
  // height, so this must run while both agree.
  void ShowBar() {
    run().info.SetBool(DoorInfo::kStatusBarShown, true);
    door.machine.console.Window(1, 3, 80, state().ScreenRows);
    DrawStatusBar(run());
  }
  // Reads the node's file anew at each call, so the result is what the door had written by then,
  // not what it holds in memory.
  NodeStatus Node() const {
    NodeStatus n;
    std::string bytes = dir.Read("NODE.1");
    EXPECT_EQ(bytes.size(), NodeStatus::kSize);
    n.Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return n;
  }
  bool OnScreen(const std::string& s) const {
    return ScreenText(door.machine).find(s) != std::string::npos;
  }

  dos::testing::TempDir dir;
  testing::SerialDoor door;
  // The waiter takes the door's clock, so it must be declared after the door. Members are
  // destroyed in reverse order, so the door goes before the directory that holds its files.
  testing::ClockAdvancingWaiter waiter{door.clock, 1000};
  testing::ScriptedKeys keys;
};

// What a key without an effect must leave alone: the records, the door's state, the
// screen and the wire.
struct Snapshot {
  // Everything is copied, so a snapshot stays as it was while the door runs on. The raw bytes of
  // both records catch a change in any of their fields, even one no case names.
  explicit Snapshot(KeyDoor& d)
      : info(d.run().info.bytes().begin(), d.run().info.bytes().end()),
        config(d.run().config.bytes().begin(), d.run().config.bytes().end()),
        status_page(d.state().StatusPage),
        info_page_counter(d.state().InfoPageCounter),
        display_abort(d.state().DisplayAbort),
        paging_on(d.state().PagingOn),
        screen_rows(d.state().ScreenRows),
        seconds_allowed(d.state().SecondsAllowed),
        screen(ScreenText(d.door.machine)),
        wire(d.door.Wire()),
        cursor_x(d.door.machine.console.WhereX()),
        cursor_y(d.door.machine.console.WhereY()),
        window_top(d.door.machine.console.window_top()) {}
  // Being defaulted, the comparison takes in a newly added field without further work.
  bool operator==(const Snapshot&) const = default;

  std::vector<std::uint8_t> info, config;
  int status_page, info_page_counter;
  bool display_abort, paging_on;
  int screen_rows;
  std::int32_t seconds_allowed;
  std::string screen, wire;
  // The cursor is counted from the window's corner, so its place on the screen is known only
  // together with window_top.
  int cursor_x, cursor_y, window_top;
};

// How one reader meets a key: what it returns, whether the prompt waits for another key,
// and whether the key's effect shows (otherwise nothing may change).
struct Reader {
  // What the reading function passed to RunCase must return. For a prompt that waits on, this is
  // 0, which that function returns itself after it has seen the next key.
  std::uint8_t result;
  // When false, RunCase compares snapshots instead of calling the case's effect.
  bool effect;
  // Looked at for GetKey alone; ChatGetKey returns after a single key either way.
  bool waits_on = false;
  const char* reads = "";  // keys the action itself takes (ESC ends a chat)
};

// One row of the table, run once per reader, each time on a new door. The setup and the effect are
// shared, and the two Reader columns say how the readers differ.
struct KeyCase {
  const char* name;
  std::uint8_t scan;
  Reader line;  // GetKey
  Reader chat;  // ChatGetKey
  // Called for every case before the snapshot is taken, so it must not be empty; NoSetup stands in
  // where there is nothing to prepare.
  std::function<void(KeyDoor&)> setup;
  // Checks the key's result. It may be null when neither column has an effect, since it is then
  // not called.
  std::function<void(KeyDoor&)> effect;
  std::optional<int> exit_code = std::nullopt;  // the key ends the door run
};

// GoogleTest finds this by argument lookup and names the case in its messages; without it, it
// would print the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr Reader kNothing{0, false};
constexpr Reader kActsThenWaits{0, true, true};
constexpr Reader kActs{0, true};

void NoSetup(KeyDoor&) {}

// The start_file argument is the text inside the display file, not its name. The ESC typed ahead
// ends the chat at once, so the start and the end are logged in the same second.
void StartedChat(KeyDoor& d, const std::string& start_file, const std::string& log_name) {
  EXPECT_EQ(d.dir.Read("LOG1.TXT"), "12:00:00  Sysop started " + log_name +
                                        ".\r\n12:00:00  Sysop ended " + log_name + ".\r\n");
  EXPECT_EQ(d.Node().Status(), 17);
  EXPECT_NE(d.door.Wire().find(start_file), std::string::npos) << d.door.Wire();
  EXPECT_TRUE(d.state().PagingOn);
}

// The bar's row 1: a flag letter at its column, drawn after the key.
void FlagLetter(KeyDoor& d, int column, char letter) {
  EXPECT_EQ(d.door.machine.video.Char(column, 1), letter);
}

// Shared by Alt-H and by time running out. The exact match on the wire also shows that the reason
// stays on the local screen and is not sent to the caller.
void HungUp(KeyDoor& d, const std::string& reason, std::int32_t seconds_left) {
  EXPECT_EQ(d.Node().Status(), 0);
  EXPECT_EQ(d.Node().SecondsLeft(), seconds_left);
  EXPECT_EQ(d.door.Wire(), "BYE\r\r");
  // The number of drops is left open; at least one shows that the line was put down.
  EXPECT_GE(d.door.line.dtr_drops(), 1);
  EXPECT_TRUE(d.OnScreen(reason));
  EXPECT_FALSE(d.OnScreen("BBS closed with error"));
}

// Builds the table for both suites. The helper lambdas return checks that capture by value,
// because those checks run long after this function has returned.
std::vector<KeyCase> KeyCases() {
  // Each start file has its own text, so the wire tells whether LineChat was called with 1 or 2,
  // or the split chat was opened.
  auto files = [](KeyDoor& d) {
    d.dir.Write("CHATSTAR.ANS", "Line chat starts");
    d.dir.Write("CHATSTA1.ANS", "Line chat two starts");
    d.dir.Write("SPLIT.ANS", "Split frame");
  };
  // The chat handlers finish with a carriage return, 13. The ESC is read by the chat itself;
  // without it the chat would go on waiting for the sysop.
  constexpr Reader kStartsAChat{13, true, false, "\x1b"};
  auto page = [](std::uint8_t want) {
    return [want](KeyDoor& d) { EXPECT_EQ(d.state().StatusPage, want); };
  };
  // The caller and the local screen must get the same text. Shift-F1 to Shift-F10 give macros 1 to
  // 10 and Ctrl-F1 to Ctrl-F10 go on with 11 to 20, since the handler only subtracts a base from
  // the scan code.
  auto macro = [](int k) {
    return [k](KeyDoor& d) {
      const std::string shown = "M" + std::to_string(k) + " Carol Caller";
      EXPECT_EQ(d.door.Wire(), shown);
      EXPECT_EQ(ScreenRow(d.door.machine, 1), shown);
    };
  };
  // Sets the mode to start from. Small letters count as ANS too, and anything else, an empty mode
  // included, is switched to ANS.
  auto graphics = [](const char* from) {
    return [from](KeyDoor& d) { d.run().info.SetStr(DoorInfo::kGraphicsMode, from); };
  };
  auto graphics_now = [](const char* want) {
    return [want](KeyDoor& d) { EXPECT_EQ(d.run().info.GraphicsMode(), want); };
  };
  return {
      {"F1",
       pc::scan::kF1,
       kStartsAChat,
       {27, false},
       files,
       [](KeyDoor& d) { StartedChat(d, "Line chat starts", "linechat"); }},
      {"F2", pc::scan::kF2, kStartsAChat, kNothing, files,
       [](KeyDoor& d) { StartedChat(d, "Line chat two starts", "linechat"); }},
      {"F3", pc::scan::kF3, kStartsAChat, kNothing, files,
       [](KeyDoor& d) {
         StartedChat(d, "Split frame", "splitchat");
         EXPECT_EQ(d.door.machine.video.Char(1, 1), ' ');  // the chat clears both screens
       }},
      {"F10HidesTheBar", pc::scan::kF10, kActsThenWaits, kActs,
       [](KeyDoor& d) {
         d.ShowBar();
         d.door.machine.console.GotoXY(5, 4);  // screen row 6
       },
       [](KeyDoor& d) {
         pc::Console& c = d.door.machine.console;
         EXPECT_FALSE(d.run().info.StatusBarShown());
         // The bar's two rows no longer count toward the lines shown.
         EXPECT_EQ(d.state().LineCounter, 0);
         EXPECT_EQ(c.window_top(), 1);
         EXPECT_EQ(c.window_bottom(), 25);
         EXPECT_EQ(c.WhereX(), 5);
         // With the window now starting at row 1, the old row 4 becomes 4 + 2 = 6, the same place
         // on the screen.
         EXPECT_EQ(c.WhereY(), 6);
         EXPECT_EQ(ScreenRow(d.door.machine, 1), "");
         EXPECT_EQ(ScreenRow(d.door.machine, 2), "");
       }},
      {"F10ShowsTheBar", pc::scan::kF10, kActsThenWaits, kActs,
       [](KeyDoor& d) { d.door.machine.console.GotoXY(5, 6); },
       [](KeyDoor& d) {
         pc::Console& c = d.door.machine.console;
         EXPECT_TRUE(d.run().info.StatusBarShown());
         EXPECT_EQ(d.state().LineCounter, 2);
         EXPECT_EQ(c.window_top(), 3);
         EXPECT_EQ(c.window_bottom(), 25);
         EXPECT_EQ(c.WhereX(), 5);
         // The opposite step: 6 - 2 = 4 in a window that starts at row 3, which is still screen
         // row 6.
         EXPECT_EQ(c.WhereY(), 4);
         EXPECT_EQ(ScreenRow(d.door.machine, 1).substr(0, 18), " User:Carol Caller");
       }},
      {"AltAAnsToAsc", pc::scan::kAltA, kActsThenWaits, kActs, graphics("ANS"),
       graphics_now("ASC")},
      {"AltASmallAnsToAsc", pc::scan::kAltA, kActsThenWaits, kActs, graphics("ans"),
       graphics_now("ASC")},
      {"AltAAscToAns", pc::scan::kAltA, kActsThenWaits, kActs, graphics("ASC"),
       graphics_now("ANS")},
      {"AltAEmptyToAns", pc::scan::kAltA, kActsThenWaits, kActs, graphics(""), graphics_now("ANS")},
      {"AltC", pc::scan::kAltC, kActsThenWaits, kActs, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         EXPECT_TRUE(d.run().info.SysopAvailableFlag());
         // The handler only flips the flag. The letter appears because the reader redraws the bar
         // after the key.
         FlagLetter(d, 75, 'C');
       }},
      {"AltCOff", pc::scan::kAltC, kActsThenWaits, kActs,
       [](KeyDoor& d) { d.run().info.SetBool(DoorInfo::kSysopAvailable, true); },
       [](KeyDoor& d) { EXPECT_FALSE(d.run().info.SysopAvailableFlag()); }},
      {"F7", pc::scan::kF7, kActsThenWaits, kNothing, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         // F7 flips the same flag as Alt-C but has a handler at a prompt only, so the chat column
         // expects no change.
         EXPECT_TRUE(d.run().info.SysopAvailableFlag());
         FlagLetter(d, 75, 'C');
       }},
      {"AltS", pc::scan::kAltS, kNothing, kActs, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         // Only the line chat serves this key. At a prompt the dispatch hands the scan code back
         // unused, and as Alt-S is 31, above the codes a prompt passes on, GetKey gives 0.
         EXPECT_TRUE(d.run().info.FlagS());
         FlagLetter(d, 74, 'S');
       }},
      {"AltF", pc::scan::kAltF, kActsThenWaits, kActs, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         EXPECT_TRUE(d.run().info.FlagF());
         FlagLetter(d, 77, 'F');
       }},
      {"AltG", pc::scan::kAltG, kActsThenWaits, kNothing, NoSetup,
       [](KeyDoor& d) { EXPECT_TRUE(d.state().DisplayAbort); }},
      {"AltI", pc::scan::kAltI, kActsThenWaits, kNothing, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         // The counter starts at 0, so the page is 0 + 17, and the counter then moves to 1.
         EXPECT_EQ(d.state().StatusPage, 17);
         EXPECT_EQ(d.state().InfoPageCounter, 1);
         // Page 17 shows the default row: the memory figure alone at column 64.
         EXPECT_EQ(ScreenRow(d.door.machine, 2).substr(40, 23), std::string(23, ' '));
       }},
      {"AltM", pc::scan::kAltM, kActsThenWaits, kNothing,
       [](KeyDoor& d) {
         // The adapter is in a 50-row mode; the door starts on its first 25.
         d.door.machine.video.Reset(50, false);
         d.door.machine.console.Window(1, 1, 80, 25);
       },
       [](KeyDoor& d) {
         // The fixture starts with the 25-line setting on, so the key has to move the row count,
         // both settings and the window together.
         EXPECT_EQ(d.state().ScreenRows, 50);
         EXPECT_TRUE(d.run().config.Lines50());
         EXPECT_FALSE(d.run().config.Lines25());
         EXPECT_EQ(d.door.machine.console.window_bottom(), 50);
       }},
      {"Alt1", pc::scan::kAlt1, kActsThenWaits, kActs, NoSetup, page(1)},
      {"Alt9", pc::scan::kAlt9, kActsThenWaits, kActs, NoSetup, page(9)},
      {"Alt0", pc::scan::kAlt0, kActsThenWaits, kActs, NoSetup, page(10)},
      {"AltQ", pc::scan::kAltQ, kActsThenWaits, kActs, NoSetup,
       [](KeyDoor& d) {
         EXPECT_TRUE(d.run().info.CaptureOn());
         // The file is there as soon as the capture is switched on, before any text is printed.
         EXPECT_TRUE(d.dir.Exists("KORCAP.1"));
       }},
      {"PgUp", pc::scan::kPgUp, kActs, kActs, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         EXPECT_EQ(d.state().SecondsAllowed, 3900);
         EXPECT_EQ(d.run().info.SecondsLeft(), 3900);  // checked at once
         // The bar shows whole minutes: 3900 / 60 = 65.
         EXPECT_EQ(ScreenRow(d.door.machine, 1).substr(36, 20), "     Time:        65");
       }},
      {"PgUpStopsAtTheLargestTime", pc::scan::kPgUp, kActs, kActs,
       [](KeyDoor& d) { d.state().SecondsAllowed = kMaxSeconds - 100; },
       [](KeyDoor& d) { EXPECT_EQ(d.state().SecondsAllowed, kMaxSeconds); }},
      {"PgDn", pc::scan::kPgDn, kActs, kActs, [](KeyDoor& d) { d.ShowBar(); },
       [](KeyDoor& d) {
         EXPECT_EQ(d.state().SecondsAllowed, 3300);
         EXPECT_EQ(d.run().info.SecondsLeft(), 3300);
         EXPECT_EQ(ScreenRow(d.door.machine, 1).substr(36, 20), "     Time:        55");
       }},
      {"PgDnBelowOneSecondEndsTheRun", pc::scan::kPgDn, kActs, kActs,
       [](KeyDoor& d) { d.state().SecondsAllowed = 250; },
       [](KeyDoor& d) {
         // 250 - 300 = -50. The negative rest is kept as it is, and the check inside the handler
         // ends the run before the reader can return.
         EXPECT_EQ(d.run().info.SecondsLeft(), -50);
         HungUp(d, "Usertime expired", -50);
       },
       0},
      {"AltH", pc::scan::kAltH, kActs, kActs, NoSetup,
       [](KeyDoor& d) { HungUp(d, "\xfe Sysop hangup.", 3600); }, 0},
      {"AltX", pc::scan::kAltX, kActs, kActs, NoSetup,
       [](KeyDoor& d) {
         EXPECT_EQ(d.Node().Status(), 0);
         EXPECT_EQ(d.Node().SecondsLeft(), 3600);
         EXPECT_EQ(d.door.Wire(), "");  // no hang-up text
         // Unlike the hang-up, the exit leaves the line up, and it has its own exit code, 100.
         EXPECT_EQ(d.door.line.dtr_drops(), 0);
         EXPECT_TRUE(d.OnScreen("\xfe Sysop exit."));
         EXPECT_FALSE(d.OnScreen("BBS closed with error"));
       },
       100},
      {"ShiftF1", pc::scan::kShiftF1, kActs, kActs, NoSetup, macro(1)},
      {"ShiftF10", pc::scan::kShiftF10, kActs, kActs, NoSetup, macro(10)},
      {"CtrlF1", pc::scan::kCtrlF1, kActs, kActs, NoSetup, macro(11)},
      {"CtrlF10", pc::scan::kCtrlF10, kActs, kActs, NoSetup, macro(20)},
      {"Up", pc::scan::kUp, kNothing, kNothing, NoSetup, nullptr},
      {"Down", pc::scan::kDown, kNothing, kNothing, NoSetup, nullptr},
      {"Left", pc::scan::kLeft, kNothing, kNothing, NoSetup, nullptr},
      {"Right", pc::scan::kRight, kNothing, kNothing, NoSetup, nullptr},
      // Without an action: a prompt gets scan codes 1 to 30 as keys, the chat nothing.
      {"ShiftTab", pc::scan::kShiftTab, {pc::scan::kShiftTab, false}, kNothing, NoSetup, nullptr},
      {"AltR", pc::scan::kAltR, {pc::scan::kAltR, false}, kNothing, NoSetup, nullptr},
      {"F4", pc::scan::kF4, kNothing, kNothing, NoSetup, nullptr},
  };
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within a suite, so a new case's name must keep to that.
std::string CaseName(const ::testing::TestParamInfo<KeyCase>& info) {
  return info.param.name;
}

// Runs the reader on the key and checks what the table says. `read` returns the reader's
// result for the key; for GetKey a plain key follows, to see whether the prompt waited on.
void RunCase(const KeyCase& c, const Reader& reader, const std::function<int(KeyDoor&)>& read) {
  KeyDoor d;
  c.setup(d);
  // Taken after the setup and before any key is typed, so that the setup's own changes are not
  // laid to the key.
  const Snapshot before(d);
  d.keys.TypeExtended(c.scan);
  // Queued straight behind the key, so the action takes these and whatever the reading function
  // types later is left for the reader.
  d.keys.Type(reader.reads);
  // Stays empty when the key ends the run, because the read then never returns.
  std::optional<int> got;
  std::optional<int> exit_code = ExitCodeOf([&] { got = read(d); });
  // A case's exit code counts only for a reader in which the key acts; the other one goes through
  // the usual checks below.
  if (reader.effect && c.exit_code) {
    EXPECT_EQ(exit_code, c.exit_code);
    c.effect(d);
    return;
  }
  // Stops here after an unexpected exit, as the result and the effect would then mean nothing.
  ASSERT_EQ(exit_code, std::nullopt);
  EXPECT_EQ(got, reader.result);
  if (reader.effect) {
    c.effect(d);
  } else {
    EXPECT_TRUE(Snapshot(d) == before) << "the key changed something";
  }
}

class GetKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(GetKeyTable, RunsTheLineColumn) {
  const KeyCase& c = GetParam();
  RunCase(c, c.line, [&](KeyDoor& d) {
    d.keys.Type("z");
    // A handler that waits on makes GetKey read again, so it gives back the z. Otherwise this
    // first call ends with the key's own result and the z stays for the second call.
    int first = GetKey(d.run());
    if (c.line.waits_on) {
      EXPECT_EQ(first, 'z') << "the prompt should wait for another key";
      return 0;
    }
    EXPECT_EQ(GetKey(d.run()), 'z');  // the extended key was taken whole
    return first;
  });
}

INSTANTIATE_TEST_SUITE_P(SysopKeys, GetKeyTable, ::testing::ValuesIn(KeyCases()), CaseName);

class ChatGetKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChatGetKeyTable, RunsTheChatColumn) {
  const KeyCase& c = GetParam();
  RunCase(c, c.chat, [&](KeyDoor& d) {
    int key = ChatGetKey(d.run());
    // No plain key follows here and no chat column types one ahead, so anything left in the buffer
    // would be part of the extended key.
    EXPECT_EQ(d.door.machine.keyboard.buffered(), 0u) << "the scan code stays behind";
    return key;
  });
}

INSTANTIATE_TEST_SUITE_P(SysopKeys, ChatGetKeyTable, ::testing::ValuesIn(KeyCases()), CaseName);

// Joins the door to a GoogleTest fixture, so each test starts on a new KeyDoor and uses its
// members directly.
struct SysopKeys : ::testing::Test, KeyDoor {};

TEST_F(SysopKeys, InfoPagesRunFrom17To22ThenPage1ThenFrom18) {
  // After page 22 the counter is 6, past the last step of 5, so it goes to 0 and page 1 is shown.
  // It is then raised to 1, so the next page is 1 + 17 = 18, and 17 is seen only at the very
  // start.
  const std::vector<int> want = {17, 18, 19, 20, 21, 22, 1, 18, 19, 20, 21, 22, 1, 18};
  std::vector<int> seen;
  for (std::size_t i = 0; i < want.size(); ++i) {
    keys.TypeExtended(pc::scan::kAltI);
    keys.Type("z");
    EXPECT_EQ(GetKey(run()), 'z');
    seen.push_back(state().StatusPage);
  }
  EXPECT_EQ(seen, want);
}

TEST_F(SysopKeys, AltDigitsSelectPages1To10InBothReaders) {
  for (std::uint8_t scan = pc::scan::kAlt1; scan <= pc::scan::kAlt0; ++scan) {
    keys.TypeExtended(scan);
    EXPECT_EQ(ChatGetKey(run()), 0);
    // Alt-1 is scan code 0x78 and Alt-0 is 0x81, which gives pages 1 and 10.
    EXPECT_EQ(state().StatusPage, scan - 0x77);
    // Cleared so that the second reader has to set the page itself.
    state().StatusPage = 0;
    keys.TypeExtended(scan);
    keys.Type("z");
    EXPECT_EQ(GetKey(run()), 'z');
    EXPECT_EQ(state().StatusPage, scan - 0x77);
  }
}

TEST_F(SysopKeys, F10TwiceLeavesTheCursorWhereItWas) {
  ShowBar();
  Print(run(), "hello");
  // These are window coordinates. They can be compared directly at the end because the second F10
  // brings back the same window.
  const int x = door.machine.console.WhereX(), y = door.machine.console.WhereY();
  keys.TypeExtended(pc::scan::kF10);
  keys.TypeExtended(pc::scan::kF10);
  keys.Type("z");
  EXPECT_EQ(GetKey(run()), 'z');
  EXPECT_TRUE(run().info.StatusBarShown());
  EXPECT_EQ(door.machine.console.WhereX(), x);
  EXPECT_EQ(door.machine.console.WhereY(), y);
  EXPECT_EQ(ScreenRow(door.machine, 3), "hello");
  EXPECT_EQ(ScreenRow(door.machine, 1).substr(0, 18), " User:Carol Caller");
}

// After Alt-M on a 25-row adapter the door counts 50 rows; the window still ends at the
// adapter's last row, and the cursor keeps its place.
TEST_F(SysopKeys, F10WhenTheDoorCountsMoreRowsThanTheAdapterShows) {
  ShowBar();
  keys.TypeExtended(pc::scan::kAltM);
  keys.Type("z");
  EXPECT_EQ(GetKey(run()), 'z');
  ASSERT_EQ(state().ScreenRows, 50);
  pc::Console& c = door.machine.console;
  c.GotoXY(7, 10);  // screen row 12
  // The bar is up at the start, so the first press hides it and the second shows it again.
  for (bool shown : {false, true}) {
    keys.TypeExtended(pc::scan::kF10);
    EXPECT_EQ(ChatGetKey(run()), 0);
    EXPECT_EQ(run().info.StatusBarShown(), shown);
    EXPECT_EQ(c.window_top(), shown ? 3 : 1);
    EXPECT_EQ(c.window_bottom(), 25);
    EXPECT_EQ(c.WhereX(), 7);
    // Both values count from 1, hence the - 1: row 10 under a window top of 3 and row 12 under a
    // top of 1 are both screen row 12.
    EXPECT_EQ(c.WhereY() + c.window_top() - 1, 12);
  }
}

TEST_F(SysopKeys, CaptureSwitchedOffAndOnAgainAppendsToTheSameFile) {
  // Alt-Q leaves the prompt waiting, so each press needs a plain key after it to bring GetKey
  // back.
  auto press_alt_q = [&] {
    keys.TypeExtended(pc::scan::kAltQ);
    keys.Type("z");
    EXPECT_EQ(GetKey(run()), 'z');
  };
  press_alt_q();
  PrintLn(run(), "first");
  press_alt_q();
  EXPECT_FALSE(run().info.CaptureOn());
  PrintLn(run(), "not captured");
  // The capture is switched on again from the chat reader, which shows that both readers work on
  // the same state and file.
  keys.TypeExtended(pc::scan::kAltQ);
  EXPECT_EQ(ChatGetKey(run()), 0);
  PrintLn(run(), "second");
  press_alt_q();
  // The capture holds each line filled with blanks to 80 columns. The text must not be longer than
  // that, or the unsigned subtraction would wrap.
  auto line = [](const std::string& s) { return s + std::string(80 - s.size(), ' ') + "\r\n"; };
  EXPECT_EQ(dir.Read("KORCAP.1"), line("first") + line("second"));
}

TEST_F(SysopKeys, F1AtALinePromptEndsTheLineAfterTheChat) {
  keys.Type("ab");
  keys.TypeExtended(pc::scan::kF1);
  // The two literals stay apart because c and d are hex digits: written together, they would be
  // taken into the \x escape.
  keys.Type(
      "\x1b"
      "cd\r");
  // The chat's carriage return reaches the line prompt like an Enter, so the line ends with what
  // was typed before F1, and the rest is left for the next prompt.
  EXPECT_EQ(InputLine(run(), 10), "ab");
  EXPECT_EQ(InputLine(run(), 10), "cd");
}

TEST_F(SysopKeys, F1InsideTheLineChatEndsIt) {
  dir.Write("CHATEND.ANS", "Chat over");
  keys.TypeExtended(pc::scan::kF1);
  keys.Type("hi");
  keys.TypeExtended(pc::scan::kF1);
  keys.Type("z");
  // The second F1 gives the chat an ESC, which closes it, and the first F1's handler then returns
  // 13 to the prompt.
  EXPECT_EQ(GetKey(run()), 13);
  EXPECT_EQ(GetKey(run()), 'z');
  EXPECT_NE(door.Wire().find("Chat over"), std::string::npos);
}

// Both readers redraw the bar after any extended key, with or without an action.
TEST_F(SysopKeys, BothReadersRedrawTheBarAfterEveryExtendedKey) {
  ShowBar();
  // One key of each kind: without a handler, swallowed by the prompt, drawing the bar itself, and
  // changing a flag without drawing.
  for (std::uint8_t scan : {pc::scan::kF4, pc::scan::kUp, pc::scan::kPgUp, pc::scan::kF7}) {
    for (bool chat : {false, true}) {
      // Blanks out the bar's first row, so the text checked below can only come from a new
      // drawing.
      for (int col = 1; col <= 80; ++col) door.machine.video.Put(col, 1, ' ', 7);
      keys.TypeExtended(scan);
      if (!chat && scan == pc::scan::kF7) keys.Type("z");  // F7 waits on at a prompt
      EXPECT_EQ(chat ? ChatGetKey(run()) : GetKey(run()), scan == pc::scan::kF7 && !chat ? 'z' : 0);
      EXPECT_EQ(ScreenRow(door.machine, 1).substr(0, 18), " User:Carol Caller")
          << "scan " << int(scan) << (chat ? " in the chat" : " at a prompt");
    }
  }
}

// The local file view: the sysop names a file on the local screen only; the caller sees
// the two notices, the file and the enter prompt.
struct LocalFileViewCase {
  const char* name;
  std::function<int(KeyDoor&)> read;
};

class LocalFileViewTest : public ::testing::TestWithParam<LocalFileViewCase> {};

TEST_P(LocalFileViewTest, ShowsTheNamedFileToBothSides) {
  KeyDoor d;
  d.dir.Write("NOTE.TXT", "A note\r\n");
  // Leaves the cursor in the middle of a row, so the restored screen and cursor can be told from a
  // cleared one.
  Print(d.run(), "before");
  d.door.TakeWire();
  d.keys.TypeExtended(pc::scan::kAltV);
  d.keys.Type(d.dir / "NOTE.TXT");
  d.keys.Type("\r");
  d.keys.Type("x");  // the enter prompt's key
  EXPECT_EQ(GetParam().read(d), 0);
  // The enter prompt is wiped by going 78 columns left, writing 78 blanks and going back again.
  const std::string erase = kEscText + "[78D" + std::string(78, ' ') + kEscText + "[78D";
  EXPECT_EQ(d.door.Wire(), "The sysop shows you a file." + kLineEnd + "Here it is:" + kLineEnd +
                               "A note" + kLineEnd + "Press a key " + erase);
  EXPECT_TRUE(d.state().PagingOn);
  EXPECT_FALSE(d.OnScreen("Enter local filename"));
  EXPECT_FALSE(d.OnScreen("NOTE.TXT"));
  // The notice follows directly on the earlier text, which shows that the cursor came back to its
  // place after the file-name prompt.
  EXPECT_EQ(ScreenRow(d.door.machine, 1), "beforeThe sysop shows you a file.");
  EXPECT_EQ(ScreenRow(d.door.machine, 2), "Here it is:");
  EXPECT_EQ(ScreenRow(d.door.machine, 3), "A note");
  // The screen kept during the prompt is given up again once the view is over.
  EXPECT_EQ(d.run().SavedScreen, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothReaders, LocalFileViewTest,
                         ::testing::Values(LocalFileViewCase{"GetKey",
                                                             [](KeyDoor& d) {
                                                               d.keys.Type("z");
                                                               int key = GetKey(d.run());
                                                               EXPECT_EQ(GetKey(d.run()), 'z');
                                                               return key;
                                                             }},
                                           LocalFileViewCase{"ChatGetKey",
                                                             [](KeyDoor& d) {
                                                               return int(ChatGetKey(d.run()));
                                                             }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sysop's file-name prompt keeps the watch while the sysop types: whatever ends a
// wait ends the run from there, through the door's own closing path.
TEST(LocalFileViewPrompt, KeepsTheWatchWhileTheSysopTypes) {
  struct Case {
    const char* name;
    std::function<void(KeyDoor&, bool& gone)> fault;  // at the third wait
    const char* reason;
  };
  const Case cases[] = {
      {"caller hangs up", [](KeyDoor& d, bool&) { d.door.line.SetCarrier(false); }, "Lost carrier"},
      {"SIGTERM", [](KeyDoor&, bool& gone) { gone = true; }, "Lost carrier"},
      {"time runs out", [](KeyDoor& d, bool&) { d.state().SecondsAllowed = 0; },
       "Usertime expired"},
  };
  for (const Case& c : cases) {
    KeyDoor d;
    bool gone = false;
    d.door.run.host.caller_gone = [&] { return gone; };
    // Faults come from inside the wait, while the prompt is idle, as they would in a real run.
    d.waiter.on_wait = [&] {
      if (d.waiter.waits == 3) c.fault(d, gone);
      if (d.waiter.waits == 100) d.keys.Type("\r");  // a prompt that never noticed ends here
    };
    d.keys.TypeExtended(pc::scan::kAltV);
    // No Enter follows the name, so the prompt has to go on waiting until the fault comes.
    d.keys.Type("NOTE");
    EXPECT_EQ(ExitCodeOf([&] { GetKey(d.run()); }), 0) << c.name;
    // Far below the 100 waits of the fallback, so it was the watch that ended the run.
    EXPECT_LT(d.waiter.waits, 10) << c.name;
    EXPECT_TRUE(d.OnScreen(c.reason)) << c.name;
    EXPECT_EQ(d.Node().U8(NodeStatus::kStatus), 0) << c.name;
  }
}

// A timed event's more-prompt, answered at the keyboard inside the watch's own pass, uses
// the local key the watch saw: the reader that asked goes on waiting, watched, and a caller
// who goes then still ends the run.
TEST(WatchUsedTheLocalKey, TheReaderGoesOnWaitingWatched) {
  struct Case {
    const char* name;
    std::function<void(DoorRun&)> read;
  };
  const Case cases[] = {
      {"WaitKey", [](DoorRun& run) { WaitKey(run); }},
      {"split chat", [](DoorRun& run) { SplitChat(run); }},
  };
  for (const Case& c : cases) {
    KeyDoor d;
    d.dir.Write("NEWS.ANS", "one\r\ntwo\r\nthree\r\n");
    // Three lines of text on a three-line page bring up the more-prompt inside the event.
    d.run().info.SetU8(DoorInfo::kPageLength, 3);
    d.state().PagingOn = true;
    d.state().NextEvent = {"12:00", 0x26, "NEWS"};  // TYPE NEWS, due now
    // No earlier minute is left on record when the watch next runs, so the event due now is not
    // taken as already served.
    d.state().LastTickMinute.reset();
    d.keys.Type("\r");  // the more-prompt's answer
    d.waiter.on_wait = [&] {
      // A third wait shows that the reader is still waiting after the event has used up the Enter.
      if (d.waiter.waits == 3) d.door.host.caller_gone = true;
      if (d.waiter.waits == 100) d.keys.Type("q");  // a blind read ends here instead
    };
    EXPECT_EQ(ExitCodeOf([&] { c.read(d.run()); }), 0) << c.name;
    // The last line comes after the more-prompt, so seeing it proves that the Enter was spent
    // there.
    EXPECT_NE(d.door.Wire().find("three"), std::string::npos) << c.name;  // the event ran
    EXPECT_TRUE(d.OnScreen("Lost carrier")) << c.name;
  }
}

}  // namespace
}  // namespace kit
