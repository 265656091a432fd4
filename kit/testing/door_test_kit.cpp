/*
 * Plays one scripted call against a door body inside the test process. The DoorTest builder
 * methods queue steps; Run writes the board's files to a temporary directory, builds a Rig around
 * a fake clock, and calls the body with the Rig's DoorRun. While the body runs, its idle waits and
 * the line's pump call back into ScriptPlayer, which delivers steps and moves the clock.
 * CallerLine draws what reaches the wire on an emulated terminal and feeds the answers back. After
 * the end cleanups, Run collects the wire bytes, screens and node file; it works once, because the
 * queue is moved into the Rig.
 */
#include "kit/testing/door_test_kit.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "kit/core/board_config.h"
#include "kit/core/door_end.h"
#include "kit/core/door_info.h"
#include "kit/core/door_run.h"
#include "kit/core/node_status.h"
#include "kit/run/drop_start.h"
#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/telnet_client.h"
#include "kit/testing/terminal_emulator.h"
#include "platform/dos/dos.h"
#include "platform/dos/program_exit.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_line.h"

namespace kit::testing {
namespace {

// The configuration and the attached line both use this port, and DoorSysOf spells it out as
// "COM1:"; all three must agree.
constexpr int kCallerCom = 1;
// Ten minutes of fake time, 600,000 ms, counted from the last delivered step.
constexpr std::uint32_t kDefaultLingerMs = 10 * 60 * 1000;
// Idle waits a door may spend after the caller hung up before the test gives up on it.
constexpr int kWaitsAfterHangUp = 100000;

// The builder methods fill this by position, so the order of the fields matters. bytes serves
// kCaller and kSysop, ms serves kPause, and columns and rows serve kResize.
struct Step {
  enum class Kind { kCaller, kSysop, kPause, kHangUp, kSnapshot, kResize };
  Kind kind;
  std::string bytes;
  std::uint32_t ms = 0;
  int columns = 0;
  int rows = 0;
};

// The node's configuration: the board directory for everything the door reads and writes,
// a caller on COM1 through the kit's UART driver.
BoardConfig ConfigOf(const TestBoard& b, const std::string& dir) {
  BoardConfig c;
  c.SetStr(BoardConfig::kBoardName, b.board_name);
  c.SetStr(BoardConfig::kSysopName, b.sysop_name);
  c.SetStr(BoardConfig::kSystemDir, dir);
  c.SetStr(BoardConfig::kStringDir, dir);
  c.SetStr(BoardConfig::kCaptureDir, dir);
  c.SetBool(BoardConfig::kLines25, true);
  ConfigureSerialPort(c, SerialDoorOptions{.driver_kind = kUartDriver, .port = kCallerCom});
  return c;
}

// The caller record; the fake clock starts at noon, when the caller entered.
DoorInfo CallerOf(const TestBoard& b) {
  DoorInfo i;
  i.SetStr(DoorInfo::kUserName, b.caller_name);
  i.SetStr(DoorInfo::kRealName, b.caller_name);
  i.SetStr(DoorInfo::kUserLocation, b.caller_location);
  i.SetU8(DoorInfo::kSecurity, static_cast<std::uint8_t>(b.security));
  // The record holds seconds: 5 minutes are stored as 300. DoorSysOf writes the same setting in
  // minutes.
  i.SetI32(DoorInfo::kSecondsLeft, b.minutes_left * 60);
  i.SetStr(DoorInfo::kEnterTime, "12:00:00");
  i.SetU8(DoorInfo::kLanguage, 1);
  i.SetU8(DoorInfo::kNode, static_cast<std::uint8_t>(b.node));
  i.SetStr(DoorInfo::kGraphicsMode, b.ansi ? "ANS" : "ASC");
  i.SetU8(DoorInfo::kPageLength, static_cast<std::uint8_t>(b.page_length));
  i.SetBool(DoorInfo::kSysopAvailable, b.sysop_available);
  i.SetBool(DoorInfo::kStatusBarShown, true);
  return i;
}

// The caller's line with the caller's terminal at its far end (behind a telnet client on
// a telnet line): every byte that reaches the wire is drawn, and what the terminal and the
// client answer comes back as the caller's bytes.
class CallerLine : public pc::MemoryLine {
 public:
  explicit CallerLine(const TestBoard& b)
      : terminal(b.terminal_columns, b.terminal_rows),
        client_(b.terminal_columns, b.terminal_rows),
        telnet_(b.telnet) {
    // A reply can arrive while Sync is still drawing, so Type, and Sync with it, may be entered
    // again from inside Sync.
    if (b.terminal_answers) terminal.OnReply([this](std::string_view reply) { Type(reply); });
    if (!telnet_) return;
    SetFilter(std::make_unique<host::TelnetFilter>());
    std::string greeting;
    filter()->Greeting(greeting);
    // The greeting goes straight to the client, without passing through Transmit.
    FromDoor(greeting);
  }
  // The caller types.
  void Type(std::string_view bytes) {
    // Escaping keeps a typed byte 255 from being read as the start of a telnet command.
    Feed(telnet_ ? TelnetClient::Escape(bytes) : std::string(bytes));
    Sync();
  }
  void Resize(int columns, int rows) {
    terminal.Resize(columns, rows);
    std::string answer;
    client_.Resize(columns, rows, answer);
    // The client's answer is already telnet protocol, so it is fed as it stands; escaping it
    // through Type would turn it into data. Without telnet it is dropped and just the terminal
    // changes size.
    if (telnet_ && !answer.empty()) Feed(answer);
    Sync();
  }
  // Whatever the door's end put on the wire since the last look.
  void Sync() {
    while (seen_ < wire().size()) {
      const std::string fresh = wire().substr(seen_);
      // The mark moves before drawing because FromDoor may lead back here through a terminal
      // reply; the nested call then starts after these bytes instead of drawing them twice. With
      // 10 bytes on the wire and seen_ at 7, fresh holds the last three and seen_ becomes 10.
      seen_ = wire().size();
      FromDoor(fresh);
    }
  }
  void Transmit(std::uint8_t byte) override {
    // The base call comes first so that Sync finds the new byte on the wire.
    MemoryLine::Transmit(byte);
    Sync();
  }
  void AskWindowSize() override {
    MemoryLine::AskWindowSize();
    Sync();
  }
  TerminalEmulator terminal;

 private:
  void FromDoor(std::string_view bytes) {
    if (!telnet_) return terminal.Feed(bytes);
    std::string data, answer;
    // Splits the wire bytes into data for the screen and protocol answers for the door, so
    // negotiation is not drawn as text.
    client_.FromDoor(bytes, data, answer);
    terminal.Feed(data);
    if (!answer.empty()) Feed(answer);
  }
  TelnetClient client_;
  bool telnet_;
  std::size_t seen_ = 0;
};

// Plays the script: the waiter of the door's idle passes, the line's pump and the source
// of the sysop's keyboard. A key step goes out when the door waits and has taken what came
// before; a pause lets fake time pass, and the step after it also goes out at its moment
// when the door is busy then.
class ScriptPlayer : public pc::IdleWaiter, public pc::KeySource {
 public:
  ScriptPlayer(std::deque<Step> steps, std::uint32_t linger_ms, dos::FakeClock& clock,
               pc::Machine& machine, CallerLine& line, std::function<void()> snapshot)
      : steps_(std::move(steps)),
        linger_ms_(linger_ms),
        clock_(clock),
        machine_(machine),
        line_(line),
        snapshot_(std::move(snapshot)) {}

  // Tries a step before letting time pass and again afterwards. True means that a step was
  // delivered, even a snapshot or a hang-up, which brings no bytes.
  bool WaitForInput(int max_ms) override {
    if (Advance(true)) return true;
    std::uint64_t wait_ms = static_cast<std::uint64_t>(std::max(0, max_ms));
    // Cuts the wait short at the end of a running pause: with max_ms 1000 and 200 ms left, the
    // clock moves 200 and the next Advance delivers the step on time. The comparison also keeps
    // the unsigned subtraction from wrapping.
    if (due_ms_ && *due_ms_ > clock_.elapsed_ms())
      wait_ms = std::min(wait_ms, *due_ms_ - clock_.elapsed_ms());
    clock_.Advance(wait_ms);
    if (Advance(true)) return true;
    if (steps_.empty()) Linger();
    return false;
  }
  // Called while the door may be busy, so a step goes out here only if a pause before it has run
  // out.
  void Pump() { Advance(false); }

  std::optional<std::uint8_t> NextByte() override {
    if (local_keys_.empty()) return std::nullopt;
    const auto b = static_cast<std::uint8_t>(local_keys_.front());
    local_keys_.erase(0, 1);
    return b;
  }

 private:
  // Input counts as taken once it has left the line, the sysop's queue and the keyboard buffer;
  // otherwise a step could overtake the one before it.
  bool Taken() const {
    return line_.waiting() == 0 && local_keys_.empty() && machine_.keyboard.buffered() == 0;
  }

  // Moves the script on by at most one delivered step; answers whether one was.
  bool Advance(bool door_waits) {
    while (!steps_.empty() && steps_.front().kind == Step::Kind::kPause) {
      // A pause starts when the script first reaches it, not when the step before it was queued.
      // If a 200 ms pause is noticed as over at 250, a following 300 ms pause ends at 550.
      if (!due_ms_) due_ms_ = clock_.elapsed_ms() + steps_.front().ms;
      if (clock_.elapsed_ms() < *due_ms_) return false;
      due_ms_.reset();
      steps_.pop_front();
      // Stays set until a step is delivered, so a step held back by untaken input can still go out
      // on a later pump.
      paused_ = true;
    }
    if (steps_.empty() || !(door_waits || paused_) || !Taken()) return false;
    // Deliver gets a reference into the queue, so the step is removed afterwards.
    Deliver(steps_.front());
    steps_.pop_front();
    paused_ = false;
    // Pauses don't move this mark, so a pause at the end of the script counts towards the linger.
    last_step_ms_ = clock_.elapsed_ms();
    return true;
  }

  void Deliver(const Step& step) {
    switch (step.kind) {
      case Step::Kind::kCaller:
        line_.Type(step.bytes);
        break;
      case Step::Kind::kResize:
        line_.Resize(step.columns, step.rows);
        break;
      case Step::Kind::kSysop:
        local_keys_ += step.bytes;
        break;
      case Step::Kind::kHangUp:
        line_.SetCarrier(false);
        break;
      case Step::Kind::kSnapshot:
        snapshot_();
        break;
      // Advance removes pauses itself; this case just completes the switch.
      case Step::Kind::kPause:
        break;
    }
  }

  // The script is done: after the linger the caller hangs up; a door that still waits
  // long after that would wait for ever.
  void Linger() {
    // With no step delivered, last_step_ms_ is 0 and the linger counts from the clock's zero.
    if (clock_.elapsed_ms() - last_step_ms_ < linger_ms_) return;
    line_.SetCarrier(false);
    // Run catches just ProgramExit, so this error leaves Run without the door's end cleanups.
    if (++waits_after_hang_up_ > kWaitsAfterHangUp)
      throw std::runtime_error("the door did not end after the caller hung up");
  }

  std::deque<Step> steps_;
  std::uint32_t linger_ms_;
  dos::FakeClock& clock_;
  pc::Machine& machine_;
  CallerLine& line_;
  std::function<void()> snapshot_;
  std::string local_keys_;
  // Empty until the pause at the front of the script is first looked at, then the clock reading at
  // which it ends.
  std::optional<std::uint64_t> due_ms_;
  bool paused_ = false;
  std::uint64_t last_step_ms_ = 0;
  int waits_after_hang_up_ = 0;
};

// DOOR.SYS for the caller, 52 lines: the caller on COM1, the sysop's name on line 35.
std::string DoorSysOf(const TestBoard& b) {
  // Lines not set below go out empty, which keeps the others at their numbers; the "n - 1" indexes
  // show the line number in the file.
  std::vector<std::string> lines(52);
  lines[1 - 1] = "COM1:";
  lines[2 - 1] = "38400";
  lines[4 - 1] = std::to_string(b.node);
  lines[10 - 1] = b.caller_name;
  lines[11 - 1] = b.caller_location;
  lines[15 - 1] = std::to_string(b.security);
  lines[19 - 1] = std::to_string(b.minutes_left);
  lines[20 - 1] = b.ansi ? "GR" : "NG";
  lines[21 - 1] = std::to_string(b.page_length);
  lines[35 - 1] = b.sysop_name;
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// The process's working directory for the life of the object.
class WorkingDirectory {
 public:
  // The working directory belongs to the whole process, so calls that use it must not overlap in
  // threads.
  explicit WorkingDirectory(const std::string& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() {
    // Taking the error code keeps a failed restore from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// Row by row from the top left, the order TestScreen::At counts in.
std::vector<ScreenCell> LocalCells(const pc::TextVideo& video) {
  std::vector<ScreenCell> cells;
  for (int row = 1; row <= video.rows(); ++row)
    for (int col = 1; col <= pc::TextVideo::kColumns; ++col)
      cells.push_back({video.Char(col, row), video.Attr(col, row)});
  return cells;
}

std::optional<TestNodeStatus> ReadNodeStatus(const BoardDir& dir, int node) {
  const std::vector<std::uint8_t> bytes = dir.Read("NODE." + std::to_string(node));
  // A missing file reads as no bytes, so it gives nullopt just like a file of the wrong size.
  if (bytes.size() != NodeStatus::kSize) return std::nullopt;
  NodeStatus record;
  record.Load(bytes);
  return TestNodeStatus{record.Status(), std::string(record.Str(NodeStatus::kText).view()),
                        std::string(record.Str(NodeStatus::kUserName).view())};
}

TestScreen ScreenOf(const TerminalEmulator& terminal) {
  return TestScreen(terminal.columns(), terminal.rows(), terminal.Cells());
}

// The machine, the DOS services and the caller's line of one run; the line and the
// script come off the machine before they go.
struct Rig {
  // The order of the members matters: the player keeps references to the clock, machine and line,
  // so it is declared after them, and run goes first when the Rig is destroyed.
  Rig(const TestBoard& b, std::deque<Step> steps, std::uint32_t linger_ms)
      : line(b), player(std::move(steps), linger_ms, clock, machine, line, [this] {
          snapshots.push_back(ScreenOf(line.terminal));
        }) {
    machine.serial.AttachLine(kCallerCom, &line);
    machine.AttachWaiter(&player);
    machine.keyboard.AttachSource(&player);
    line.SetPumpHook([this] { player.Pump(); });
  }
  ~Rig() {
    machine.keyboard.AttachSource(nullptr);
    machine.AttachWaiter(nullptr);
    machine.serial.AttachLine(kCallerCom, nullptr);
  }
  dos::FakeClock clock;
  dos::Dos dos;
  pc::Machine machine{clock};
  CallerLine line;
  std::vector<TestScreen> snapshots;
  ScriptPlayer player;
  DoorRun run{machine, dos};
};

}  // namespace

// Holds the temporary directory for as long as the DoorTest lives, so a test can still look at the
// files after Run.
struct DoorTest::Impl {
  TestBoard board;
  BoardDir dir;
  std::deque<Step> steps;
  std::uint32_t linger_ms = kDefaultLingerMs;
  bool ran = false;
};

DoorTest::DoorTest(TestBoard board) : impl_(std::make_unique<Impl>()) {
  impl_->board = std::move(board);
}

// Defined here because destroying impl_ needs the complete Impl.
DoorTest::~DoorTest() = default;

// The whole string is one step and arrives together; the next step waits until all of it has been
// taken.
DoorTest& DoorTest::CallerTypes(std::string_view bytes) {
  impl_->steps.push_back({Step::Kind::kCaller, std::string(bytes)});
  return *this;
}

DoorTest& DoorTest::SysopTypes(std::string_view keys) {
  impl_->steps.push_back({Step::Kind::kSysop, std::string(keys)});
  return *this;
}

DoorTest& DoorTest::SysopPresses(std::uint8_t scan) {
  // An extended key is a 0 followed by its scan code, e.g. 0, 59. The braces build the string from
  // the two characters, so the 0 doesn't end it.
  impl_->steps.push_back({Step::Kind::kSysop, std::string{'\0', static_cast<char>(scan)}});
  return *this;
}

DoorTest& DoorTest::Pause(std::uint32_t ms) {
  impl_->steps.push_back({Step::Kind::kPause, {}, ms});
  return *this;
}

DoorTest& DoorTest::Snapshot() {
  impl_->steps.push_back({Step::Kind::kSnapshot, {}});
  return *this;
}

DoorTest& DoorTest::CallerResizes(int columns, int rows) {
  impl_->steps.push_back({Step::Kind::kResize, {}, 0, columns, rows});
  return *this;
}

DoorTest& DoorTest::CallerHangsUp() {
  impl_->steps.push_back({Step::Kind::kHangUp, {}});
  return *this;
}

// A setting for the whole run, not a step; the last call before Run counts.
DoorTest& DoorTest::LingerMs(std::uint32_t ms) {
  impl_->linger_ms = ms;
  return *this;
}

std::string DoorTest::BoardPath() const {
  return impl_->dir.dir();
}

CallOutcome DoorTest::Run(const std::function<void(kit::DoorRun&)>& body) {
  if (impl_->ran) throw std::logic_error("a scripted call runs once");
  impl_->ran = true;
  const TestBoard& b = impl_->board;
  const std::string node = std::to_string(b.node);
  const bool drop_file = b.start == TestBoard::Start::kDropFile;
  if (drop_file) {
    impl_->dir.WriteText("DOOR.SYS", DoorSysOf(b));
  } else {
    impl_->dir.Write("CONFIG." + node, RecordBytes(ConfigOf(b, impl_->dir.dir())));
    impl_->dir.Write("KORDOOR." + node, RecordBytes(CallerOf(b)));
  }
  // Written after the start files, so a test can replace one of them by giving a file of the same
  // name.
  for (const auto& [name, content] : b.files) impl_->dir.WriteText(name, content);

  Rig rig(b, std::move(impl_->steps), impl_->linger_ms);
  // Declared after rig, so if an exception leaves Run the old directory comes back before the rig
  // is torn down.
  std::optional<WorkingDirectory> here;
  if (drop_file) {
    UseDropFile(rig.dos, impl_->dir.file("DOOR.SYS").string());
    here.emplace(impl_->dir.dir());
  } else {
    rig.dos.env["KORVEX"] = impl_->dir.dir();
    rig.dos.args = {node};
  }
  CallOutcome outcome;
  // Tells an exit by the body from a plain return. If the body exits with 3 and a cleanup with 1,
  // the outcome is 3; if the body returns, it is 1.
  bool ended = false;
  try {
    body(rig.run);
  } catch (const dos::ProgramExit& e) {
    outcome.exit_code = e.code;
    outcome.exit_report = e.report;
    ended = true;
  }
  // As kit::RunDoor: the cleanups on every end; the first ending stands.
  try {
    RunDoorEndCleanups(rig.run);
  } catch (const dos::ProgramExit& e) {
    if (!ended) {
      outcome.exit_code = e.code;
      outcome.exit_report = e.report;
    }
  }
  // The cleanups above still run in the board directory; the old one comes back after them.
  here.reset();
  outcome.elapsed_ms = rig.clock.elapsed_ms();
  // The raw wire, including telnet protocol bytes on a telnet line; the caller's screen below has
  // just the data.
  outcome.caller_bytes = rig.line.wire();
  outcome.caller_screen = ScreenOf(rig.line.terminal);
  outcome.snapshots = std::move(rig.snapshots);
  const pc::TextVideo& video = rig.machine.video;
  outcome.local_screen = TestScreen(pc::TextVideo::kColumns, video.rows(), LocalCells(video));
  // Read after the cleanups, so it shows the status they left behind.
  outcome.node_status = ReadNodeStatus(impl_->dir, b.node);
  return outcome;
}

// Expects columns times rows cells, row by row; the count is not checked here.
TestScreen::TestScreen(int columns, int rows, std::vector<ScreenCell> cells)
    : columns_(columns), rows_(rows), cells_(std::move(cells)) {}

const ScreenCell& TestScreen::At(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_)
    throw std::out_of_range("no cell at column " + std::to_string(column) + ", row " +
                            std::to_string(row));
  // Positions start at 1: on 80 columns, column 5 of row 2 is cell 84.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string TestScreen::Row(int row) const {
  std::string s;
  for (int col = 1; col <= columns_; ++col) s.push_back(static_cast<char>(At(col, row).ch));
  // On a blank row the search gives npos, and adding 1 wraps to 0, so the result is empty. "AB"
  // followed by spaces gives length 2.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Drops blank rows at the bottom but keeps those in between as empty lines; a blank screen gives
// an empty string.
std::string TestScreen::Text() const {
  std::string s;
  int last = rows_;
  while (last > 0 && Row(last).empty()) --last;
  for (int row = 1; row <= last; ++row) s += Row(row) + "\n";
  return s;
}

// Returns the first matching row, or 0 for none. Rows are searched without their trailing spaces,
// so "AB " doesn't match a row that ends in "AB".
int TestScreen::FindRow(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (Row(row).find(text) != std::string::npos) return row;
  return 0;
}

std::uint8_t TestScreen::CharAt(int column, int row) const {
  return At(column, row).ch;
}

std::uint8_t TestScreen::ColourAt(int column, int row) const {
  return At(column, row).colour;
}

}  // namespace kit::testing
