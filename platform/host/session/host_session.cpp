#include "platform/host/session/host_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_map.h"
#include "platform/dos/program_exit.h"
#include "platform/host/console/node_console.h"
#include "platform/host/machine/clock_host.h"
#include "platform/host/machine/file_open.h"
#include "platform/host/machine/file_sync.h"
#include "platform/host/machine/free_memory.h"
#include "platform/host/machine/idle_wait_poll.h"
#include "platform/host/process/page_command.h"
#include "platform/host/process/program_name.h"
#include "platform/host/process/standard_descriptors.h"
#include "platform/host/process/stderr_line.h"
#include "platform/host/session/exit_guard.h"
#include "platform/host/session/host_settings.h"
#include "platform/host/session/host_signals.h"
#include "platform/host/sound/sound_alsa.h"
#include "platform/host/sound/speaker_sinks.h"
#include "platform/host/terminal/sysop_terminal.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kTtyPath = SysopTerminal::kTtyPath;

// The name the program was started by, for its lines on standard error.
std::string program_name = ProgramName(nullptr);

// Why the program ends, as one line on standard error: a board with no terminal keeps it
// in its log.
void ReportLine(const std::string& line) {
  if (line.empty()) return;
  WriteStderrLine(program_name + ": " + line);
}

// A setting that cannot be honoured ends the program before it has done anything.
[[noreturn]] void Fail(const std::string& line) {
  ReportLine(line);
  std::exit(1);
}

// The host's settings (DOORKIT_*) only: every other name is looked up in the
// environment when asked (dos::Dos::host_env).
std::map<std::string, std::string> ReadSettingsEnvironment() {
  constexpr std::string_view kPrefix = "DOORKIT_";
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, kPrefix.data(), kPrefix.size()) != 0) continue;
    const std::string_view entry = *e;
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace_hint(env.end(), entry.substr(0, eq), entry.substr(eq + 1));
  }
  return env;
}

// A page command that cannot be started costs the caller nothing: one line, and the page
// goes on.
void StartPageCommandOrSay(const std::string& path, std::uint8_t node, std::string_view caller,
                           std::string_view reason) {
  const std::string why = StartPageCommand(path, node, caller, reason);
  if (!why.empty()) ReportLine("DOORKIT_PAGE_COMMAND: " + why);
}

class Session final : public exits::Duties {
 public:
  Session(int argc, char** argv, const LineSetUp& set_up_lines);
  ~Session() { Finish(); }

  void Finish();
  // What a fatal signal or std::terminate still does: the terminal put back and the
  // dump written, with no allocation.
  void Emergency() override;
  // A stop: the terminal put back for the shell, with no allocation.
  void Suspend() override;

  dos::Dos dos;
  HostClock clock;
  pc::Machine machine{clock};
  HostOffer offer;

 private:
  void ReadSettings(int argc, char** argv);
  void OpenLocal();
  void OpenSoundFile();
  void OpenConsole();
  void StartConsole(int node);
  void ChooseLocal();
  void ChooseSound();
  void SetUpScreen();
  void Wire();
  void WireSound();
  void WireWaits();
  void WireConsole();
  void RefreshNow();
  void BeforeWait();
  void WriteDump(bool report);
  void ReportSoundFile(const std::string& line);

  HostSettings settings_;
  std::unique_ptr<LineSetup> lines_;
  SysopTerminal terminal_{machine.video, ProcessMonotonicMs};
  SpeakerSinks sound_{ProcessMonotonicMs};
  NodeConsole console_{machine.video, ProcessMonotonicMs};
  ScreenDumpOnce dump_;
  PollWaiter waiter_;
  bool wired_ = false;
  bool finished_ = false;
  std::vector<std::string> held_reports_;  // for standard error once the terminal is back
  DeferredSync board_files_;               // NODE.n and the like, synced at the end
};

Session::Session(int argc, char** argv, const LineSetUp& set_up_lines) {
  // The look at what the door was given also tells which standard descriptors are open.
  NoteInheritedDescriptors();
  KeepStandardDescriptorsOpen();
  ReadSettings(argc, argv);
  OpenLocal();
  OpenSoundFile();
  OpenConsole();
  try {
    lines_ = set_up_lines(machine, dos.env);
  } catch (const dos::ProgramExit& e) {
    ReportLine(e.report);
    std::exit(e.code);
  }
  ChooseLocal();
  ChooseSound();
  SetUpScreen();
  // A fatal signal has something to put right only where there is a terminal, a console
  // or a dump (a console opened later asks for it then).
  const bool emergency_duty = terminal_.tty() || console_.server() || dump_.wanted();
  signals::Install(emergency_duty ? exits::Emergency : nullptr, exits::Suspend);
  Wire();
  if (terminal_.tty() && !terminal_.tty()->Start())
    Fail(std::string("DOORKIT_LOCAL: ") + kTtyPath + " refuses raw mode");
  exits::SetActive(this);
  exits::Guard(&program_name);
}

void Session::ReadSettings(int argc, char** argv) {
  program_name = ProgramName(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) dos.args.emplace_back(argv[i]);
  dos.env = ReadSettingsEnvironment();
  dos.host_env = [](const char* name) -> const char* { return std::getenv(name); };
  if (auto error = ParseHostSettings(dos.env, settings_)) Fail(*error);
  dump_.SetPath(settings_.screen_dump);
  if (auto it = dos.env.find("DOORKIT_DRIVES"); it != dos.env.end()) {
    std::string error = dos::ParseDriveMap(it->second, dos.drives);
    if (!error.empty()) Fail("DOORKIT_DRIVES: " + error);
  }
}

void Session::OpenLocal() {
  std::string error;
  switch (settings_.local.kind) {
    case LocalSetting::Kind::kDefault:
      terminal_.OpenTty(error);
      break;
    case LocalSetting::Kind::kTty:
      if (!terminal_.OpenTty(error)) Fail("DOORKIT_LOCAL: " + error);
      break;
    case LocalSetting::Kind::kKeys:
      if (!terminal_.OpenKeys(settings_.local.path, error)) Fail("DOORKIT_LOCAL: " + error);
      break;
    case LocalSetting::Kind::kNone:
      break;
  }
}

void Session::OpenSoundFile() {
  std::string error;
  const std::string& path = settings_.sound.path;
  auto report = [this](const std::string& line) { ReportSoundFile(line); };
  bool opened = true;
  if (settings_.sound.kind == SoundSetting::Kind::kWav)
    opened = sound_.OpenWav(path, report, error);
  else if (settings_.sound.kind == SoundSetting::Kind::kLog)
    opened = sound_.OpenLog(path, report, error);
  if (!opened) Fail("DOORKIT_SOUND: " + error);
}

// The node number for %n is the door's first argument; a door started from a drop file
// may have none, and then the console opens once start-up has read the node there.
void Session::OpenConsole() {
  if (!settings_.console) return;
  const std::string& first = dos.args.empty() ? std::string() : dos.args[0];
  bool numeric = !first.empty() && first.size() <= 3 &&
                 first.find_first_not_of("0123456789") == std::string::npos;
  if (numeric || settings_.console->find("%n") == std::string::npos) {
    StartConsole(numeric ? std::stoi(first) : 0);
  } else {
    offer.node_known = [this](int node) { StartConsole(node); };
  }
}

// A console that does not open costs the caller nothing (NodeConsole::Open): the run
// goes on without one and says so.
void Session::StartConsole(int node) {
  if (console_.server()) return;
  bool fatal = false;
  const std::string line = console_.Open(*settings_.console, node, fatal);
  if (fatal) Fail(line);
  if (!line.empty()) {
    ReportLine(line);
    return;
  }
  if (wired_) {
    WireConsole();
    signals::WatchFatal(exits::Emergency);
  }
}

// While the local screen is drawn on the terminal that standard error also reaches, a
// line there would tear the sysop's screen: it waits until the terminal is restored.
void Session::ReportSoundFile(const std::string& line) {
  if (terminal_.tty() && !finished_ && isatty(STDERR_FILENO)) {
    held_reports_.push_back(line);
    return;
  }
  WriteStderrLine(line);
}

// The terminal is the sysop's only when it is not the caller's line.
void Session::ChooseLocal() {
  const std::optional<std::string> device = terminal_.TtyDevice();
  const bool callers_line = device && lines_ && lines_->UsesTerminal(*device);
  if (callers_line && settings_.local.kind == LocalSetting::Kind::kTty)
    Fail(std::string("DOORKIT_LOCAL: ") + kTtyPath + " is the caller's line");
  terminal_.ChooseTty(callers_line);
}

void Session::ChooseSound() {
  auto bell = [this] {
    LocalTty* tty = terminal_.tty();
    if (tty) sound_.UseBell([tty] { tty->Bell(); });  // a bell needs the sysop's terminal
  };
  switch (settings_.sound.kind) {
    case SoundSetting::Kind::kAuto:
      if (!sound_.OpenAlsa()) bell();
      break;
    case SoundSetting::Kind::kAlsa:
      if (!sound_.OpenAlsa())
        Fail(AlsaAvailable() ? "DOORKIT_SOUND: alsa: no sound device opens"
                             : "DOORKIT_SOUND: alsa: this build has no ALSA support");
      break;
    case SoundSetting::Kind::kBell:
      bell();
      break;
    default:
      break;  // none, or the wav or log file already open
  }
}

void Session::SetUpScreen() {
  int rows = settings_.rows;
  if (rows == 0) rows = terminal_.DefaultRows();
  machine.video.Reset(rows, false);
  machine.console.Window(1, 1, pc::TextVideo::kColumns, rows);
}

void Session::Wire() {
  terminal_.AddKeySources();
  machine.keyboard.AttachSource(&terminal_.keys());
  WireSound();
  offer.caller_gone = signals::CallerGone;
  offer.free_memory_kb = HostFreeMemoryKb;
  WireWaits();
  clock.SetBeforeSleep([this] { BeforeWait(); });
  clock.SetBeforeZoneRead([this] { machine.serial.FlushLines(); });
  offer.console_line = [this](std::string_view line) { machine.console.WriteLine(line); };
  dos.open_file = OpenRegularFile;
  dos.sync_file = [this](std::FILE* file) { return board_files_.Note(file); };
  dos.replace_later = [this](const std::string& path, std::span<const std::uint8_t> bytes) {
    board_files_.Queue(path, bytes);
  };
  // The console may open later (a node known from the drop file): asked at each page.
  offer.page_moment = [this](bool paging, std::string_view reason) {
    if (ConsoleServer* console = console_.server())
      console->Page(paging ? std::optional<std::string>(reason) : std::nullopt);
  };
  if (!settings_.page_command.empty())
    offer.start_page_command = [path = settings_.page_command](std::uint8_t node,
                                                               std::string_view caller,
                                                               std::string_view reason) {
      StartPageCommandOrSay(path, node, caller, reason);
    };
  wired_ = true;
  if (console_.server()) WireConsole();
}

// Tones and the door's BEL reach the tty as DOORKIT_SOUND says, and every console viewer.
void Session::WireSound() {
  ConsoleServer* console = console_.server();
  std::function<void()> console_bell;
  if (console) console_bell = [console] { console->Bell(); };
  machine.speaker.AttachSink(sound_.Sink(std::move(console_bell)));
  LocalTty* tty = settings_.sound.kind != SoundSetting::Kind::kNone ? terminal_.tty() : nullptr;
  if (tty || console)
    machine.console.SetBell([tty, console] {
      if (tty) tty->Bell();
      if (console) console->Bell();
    });
}

void Session::WireWaits() {
  terminal_.AddWaits(waiter_);
  waiter_.AddInput({signals::WakeFd(), signals::DrainWake, nullptr});
  if (lines_) {
    LineSetup* lines = lines_.get();
    waiter_.SetHostLines([lines] { return lines->HostLines(); });
    offer.attach_handle = [lines](int com, int handle, pc::LineFlags flags) {
      return lines->AttachHandle(com, handle, flags);
    };
  }
  waiter_.SetBeforeWait([this] { BeforeWait(); });
  waiter_.SetReadyNow(signals::CallerGone);
  machine.AttachWaiter(&waiter_);
}

// The console's keys, tones and sockets, whenever it opens.
void Session::WireConsole() {
  terminal_.keys().Add(console_.server());
  WireSound();
  console_.AddWaits(waiter_);
}

// Before every wait: a terminal whose mode changed under the door (a stop and `fg`, a
// program run beside it) is taken back and drawn whole, then the changes are drawn.
void Session::RefreshNow() {
  if (ConsoleServer* console = console_.server()) console->Refresh(true);
  terminal_.Refresh(signals::TakeResized);
}

// The caller's output has gone by now: the board files the door wrote since its last wait
// go to the disk's queue while it waits.
void Session::BeforeWait() {
  RefreshNow();
  board_files_.WriteQueued();
}

void Session::WriteDump(bool report) {
  if (!dump_.Write(machine.video, machine.keyboard.flags()) && report)
    ReportLine(std::string("DOORKIT_SCREEN_DUMP: ") + dump_.path() + " cannot be written");
}

void Session::Finish() {
  if (finished_) return;
  finished_ = true;
  terminal_.Finish();
  console_.Finish();
  for (const std::string& line : held_reports_) WriteStderrLine(line);
  WriteDump(true);
  machine.speaker.AttachSink(nullptr);
  sound_.Close();  // a WAV file gets its final header
  machine.AttachWaiter(nullptr);
  // The caller's last bytes first, and the line let go: the caller does not wait for the
  // disk, which takes the board files (written into place, then synced) after.
  machine.serial.LetGoLines();
  board_files_.SyncAll();
  if (exits::IsActive(this)) {
    exits::SetActive(nullptr);
    signals::Uninstall();
  }
}

void Session::Emergency() {
  terminal_.EmergencyRestore();
  console_.RemoveSocket();
  WriteDump(false);
}

void Session::Suspend() {
  terminal_.Suspend();
}

}  // namespace

struct HostSession::Impl {
  Impl(int argc, char** argv, const LineSetUp& set_up_lines) : session(argc, argv, set_up_lines) {}
  Session session;
};

HostSession::HostSession(int argc, char** argv, LineSetUp set_up_lines)
    : impl_(std::make_unique<Impl>(argc, argv, set_up_lines)) {}

HostSession::~HostSession() = default;

dos::Dos& HostSession::dos() {
  return impl_->session.dos;
}
pc::Machine& HostSession::machine() {
  return impl_->session.machine;
}
const HostOffer& HostSession::offer() const {
  return impl_->session.offer;
}

// The report goes out once the terminal is back in its normal mode.
int HostSession::Run(const std::function<void()>& body) {
  int code = 0;
  std::string report;
  try {
    body();
  } catch (const dos::ProgramExit& e) {
    code = e.code;
    report = e.report;
  } catch (const std::bad_alloc&) {
    // Out of memory ends the door as its run-time errors do; what the run held is free
    // again by now, so the line and the end can be had.
    code = exits::kOutOfMemoryExit;
    report = exits::kOutOfMemoryLine;
  } catch (...) {
    impl_->session.Finish();
    throw;
  }
  impl_->session.Finish();
  ReportLine(report);
  return code;
}

}  // namespace host
