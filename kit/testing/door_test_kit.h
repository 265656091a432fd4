// The door authors' test kit: a door's body run in-process on a scripted call. The board
// comes from a short description, the caller's keys and the sysop's keys are fed as the
// door waits for them (or after pauses on a fake clock), and what came out is read back:
// the caller's screen as a VT terminal shows it, the sysop's local screen, NODE.n and the
// exit code. Plain C++: works with any test framework.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
struct DoorRun;
}

namespace kit::testing {

/// The board a scripted call runs on, and the caller the board hands the door. Texts are
/// code page 437 bytes, as the board keeps them.
struct TestBoard {
  /// How the board starts the door: with its own files (KORVEX naming the board directory,
  /// CONFIG.n and the caller record in it, the node on the command line), or with a
  /// DOOR.SYS alone, so the door runs on the kit's built-in board in the board directory.
  enum class Start {
    kBoardFiles,  ///< KORVEX, CONFIG.n and the caller record
    kDropFile,    ///< a DOOR.SYS alone: the built-in board
  };
  Start start = Start::kBoardFiles;
  /// The caller's name (@USERNAME@) and where they call from.
  std::string caller_name = "Test Caller";
  std::string caller_location = "Testville";
  /// The caller's security level.
  int security = 10;
  /// The caller's time left when the door starts; the fake clock counts it down.
  int minutes_left = 60;
  /// The caller's terminal takes ANSI (graphics mode "ANS"); otherwise plain text ("ASC").
  bool ansi = true;
  /// Lines of the caller's screen, as the caller set it on the board.
  int page_length = 24;
  /// The node (1 to 225) the door runs on: CONFIG.n, the door record and NODE.n.
  int node = 1;
  /// The board's and the sysop's names.
  std::string board_name = "Test Board";
  std::string sysop_name = "Test Sysop";
  /// Whether the sysop takes pages.
  bool sysop_available = true;
  /// The size of the caller's terminal, which draws the door's output.
  int terminal_columns = 80;
  int terminal_rows = 25;
  /// The caller's line speaks telnet, the caller's side a telnet client: it takes the
  /// door's echo, and reports its window size (NAWS) when the door asks.
  bool telnet = false;
  /// The caller's terminal answers what a terminal answers when the door asks (its
  /// cursor position for ESC[6n), on the caller's line.
  bool terminal_answers = true;
  /// Files put in the board directory before the door starts: name and content.
  std::map<std::string, std::string> files = {};
};

/// One character cell of a screen.
struct ScreenCell {
  /// The character, code page 437.
  std::uint8_t ch = ' ';
  /// The colour as a PC attribute: background times 16 plus foreground, 128 for blink.
  std::uint8_t colour = 0x07;
};

/// A screen read back: the caller's terminal or the sysop's local screen.
class TestScreen {
 public:
  /// A screen of `columns` by `rows` cells, given row by row from the top left.
  TestScreen(int columns, int rows, std::vector<ScreenCell> cells);

  /// The screen's width in columns.
  int columns() const { return columns_; }
  /// The screen's height in rows.
  int rows() const { return rows_; }
  /// Row `row` (1 at the top) as its characters, trailing blanks dropped.
  std::string Row(int row) const;
  /// Every row, one line each ending in "\n", blank rows at the bottom dropped.
  std::string Text() const;
  /// The first row (1 at the top) holding `text`, or 0 when none does.
  int FindRow(std::string_view text) const;
  /// The character at `column`, `row` (both from 1).
  std::uint8_t CharAt(int column, int row) const;
  /// The colour at `column`, `row` as a PC attribute, the byte of the board's @X codes:
  /// background times 16 plus foreground (8 to 15 bright), 128 for blink.
  std::uint8_t ColourAt(int column, int row) const;

 private:
  const ScreenCell& At(int column, int row) const;
  int columns_;
  int rows_;
  std::vector<ScreenCell> cells_;
};

/// What NODE.n said when the call ended.
struct TestNodeStatus {
  /// The status code (6: the door ended normally, 29: paging the sysop, ...).
  int status = 0;
  /// The status text the board shows for the node.
  std::string text;
  /// The caller's name as the door wrote it.
  std::string user_name;
};

/// What a scripted call left.
struct CallOutcome {
  /// 0 when the body returned, else the code the door ended the program with.
  int exit_code = 0;
  /// The line the program's end left for standard error ("" when none).
  std::string exit_report;
  /// The caller's terminal after the last byte the door sent.
  TestScreen caller_screen{0, 0, {}};
  /// The sysop's local screen at the end, status bar rows included.
  TestScreen local_screen{0, 0, {}};
  /// The caller's terminal at each Snapshot step, in order.
  std::vector<TestScreen> snapshots;
  /// Every byte the door sent to the caller, as it went on the line.
  std::string caller_bytes;
  /// NODE.n as the door left it, nothing when it wrote none.
  std::optional<TestNodeStatus> node_status;
  /// Milliseconds of the call's fake clock from the door's start to its end.
  std::uint64_t elapsed_ms = 0;
};

/// A call to script and run. Steps run in order: each key step waits until the door waits
/// for input and has taken what came before, so a script reads as the caller's side of
/// the conversation. When the script is done and the door keeps waiting, the caller hangs
/// up after `linger_ms` of fake time.
class DoorTest {
 public:
  /// A call on a board of `board` (the defaults make a board of their own).
  explicit DoorTest(TestBoard board = {});
  /// Removes the board directory.
  ~DoorTest();
  DoorTest(const DoorTest&) = delete;
  DoorTest& operator=(const DoorTest&) = delete;

  /// The caller types `bytes` (code page 437, "\r" for Enter, escape sequences as a
  /// terminal sends them), all at once.
  DoorTest& CallerTypes(std::string_view bytes);
  /// The sysop types plain keys on the local keyboard.
  DoorTest& SysopTypes(std::string_view keys);
  /// The sysop presses an extended key (a PC scan code: F1 is 59, Alt-H 35 ...).
  DoorTest& SysopPresses(std::uint8_t scan);
  /// Nothing happens for `ms` milliseconds of the fake clock, counted from the step before;
  /// the next step comes at that moment, or when the door next waits.
  DoorTest& Pause(std::uint32_t ms);
  /// The caller's screen is kept as it is now (in CallOutcome::snapshots), once the door
  /// waits for input and has taken every key before.
  DoorTest& Snapshot();
  /// The caller's terminal takes a new size (and a telnet client reports it).
  DoorTest& CallerResizes(int columns, int rows);
  /// The caller drops the line (carrier lost).
  DoorTest& CallerHangsUp();
  /// How long the door may keep waiting after the script is done before the caller hangs
  /// up (10 minutes of fake time unless set).
  DoorTest& LingerMs(std::uint32_t ms);

  /// Runs the door's body (the one a door hands to kit::RunDoor) on this call, from the
  /// environment the board's way of starting gives (TestBoard::start); the body runs
  /// kit::DoorStartup itself. The cleanups the door registered with kit::OnDoorEnd run at
  /// the end, as kit::RunDoor runs them. With a drop file the process's working directory
  /// is the board directory while the body runs. Runs once.
  CallOutcome Run(const std::function<void(kit::DoorRun&)>& body);

  /// The board directory on the host: the door's files beside the board are here, before
  /// and after the run.
  std::string BoardPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit::testing
