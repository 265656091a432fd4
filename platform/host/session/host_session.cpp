#include "platform/host/session/host_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/drive_map.h"
#include "platform/dos/program_exit.h"
#include "platform/host/console/console_path.h"
#include "platform/host/console/console_probe.h"
#include "platform/host/console/console_server.h"
#include "platform/host/machine/clock_host.h"
#include "platform/host/machine/file_open.h"
#include "platform/host/machine/file_sync.h"
#include "platform/host/machine/free_memory.h"
#include "platform/host/machine/idle_wait_poll.h"
#include "platform/host/process/page_command.h"
#include "platform/host/process/program_name.h"
#include "platform/host/process/standard_descriptors.h"
#include "platform/host/process/stderr_line.h"
#include "platform/host/session/host_settings.h"
#include "platform/host/session/host_signals.h"
#include "platform/host/sound/sound_alsa.h"
#include "platform/host/sound/sound_bell.h"
#include "platform/host/sound/sound_log.h"
#include "platform/host/sound/sound_tee.h"
#include "platform/host/sound/sound_wav.h"
#include "platform/host/terminal/key_sources.h"
#include "platform/host/terminal/local_keys_file.h"
#include "platform/host/terminal/local_tty.h"
#include "platform/host/terminal/screen_dump.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kTtyPath = "/dev/tty";
constexpr double kKeysFileLookMs = 50;
// A terminal whose mode another program changed under the door gives no readiness event:
// a waiting door looks at it once a second.
constexpr double kTerminalModeLookMs = 1000;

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

std::map<std::string, std::string> ReadEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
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

class Session {
 public:
  Session(int argc, char** argv, const LineSetUp& set_up_lines);
  ~Session() { Finish(); }

  void Finish();
  // What a fatal signal or std::terminate still does: the terminal put back and the
  // dump written, with no allocation.
  void Emergency();
  // A stop: the terminal put back for the shell, with no allocation.
  void Suspend();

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
  std::unique_ptr<TtyTerminal> tty_device_;  // opened, not yet chosen
  std::unique_ptr<LocalTty> tty_;
  std::unique_ptr<LocalKeysFile> keys_;
  std::unique_ptr<pc::SoundSink> sound_;
  std::unique_ptr<ConsoleServer> console_;
  std::unique_ptr<pc::SoundSink> console_bell_;
  std::unique_ptr<SoundTee> sound_tee_;
  KeySources local_keys_;  // the tty or key file, and the console's viewers
  PollWaiter waiter_;
  bool wired_ = false;
  std::atomic<bool> dump_written_{false};
  bool finished_ = false;
  std::vector<std::string> held_reports_;  // for standard error once the terminal is back
  DeferredSync board_files_;               // NODE.n and the like, synced at the end
};

Session* active = nullptr;
std::terminate_handler previous_terminate = nullptr;
// Out of memory: a run-time error of its own.
constexpr int kOutOfMemoryExit = 203;
constexpr const char* kOutOfMemoryLine = "Runtime error 203: Heap overflow error";

void EmergencyEnd() {
  if (Session* s = active) s->Emergency();
}

void SuspendTerminal() {
  if (Session* s = active) s->Suspend();
}

// Whether the exception that ends the program is std::bad_alloc.
bool OutOfMemory() {
  std::exception_ptr e = std::current_exception();
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
  }
  return false;
}

// Out of memory where no handler could take it (a destructor, another thread) is still
// one line and an exit code of the table, with no allocation on the way.
void OnTerminate() {
  EmergencyEnd();
  if (OutOfMemory()) {
    const std::string_view name = program_name;
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, name.data(), name.size());
    n = write(STDERR_FILENO, ": ", 2);
    n = write(STDERR_FILENO, kOutOfMemoryLine, std::strlen(kOutOfMemoryLine));
    n = write(STDERR_FILENO, "\n", 1);
    _exit(kOutOfMemoryExit);
  }
  if (previous_terminate) previous_terminate();
  std::abort();
}

void GuardProcessExits() {
  static bool guarded = false;
  if (guarded) return;
  guarded = true;
  previous_terminate = std::set_terminate(OnTerminate);
  std::atexit(EmergencyEnd);  // an exit() from anywhere still puts the terminal back
}

Session::Session(int argc, char** argv, const LineSetUp& set_up_lines) {
  KeepStandardDescriptorsOpen();
  NoteInheritedDescriptors();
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
  const bool emergency_duty = tty_ || console_ || settings_.screen_dump;
  signals::Install(emergency_duty ? EmergencyEnd : nullptr, SuspendTerminal);
  Wire();
  if (tty_ && !tty_->Start()) Fail(std::string("DOORKIT_LOCAL: ") + kTtyPath + " refuses raw mode");
  active = this;
  GuardProcessExits();
}

void Session::ReadSettings(int argc, char** argv) {
  program_name = ProgramName(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) dos.args.emplace_back(argv[i]);
  dos.env = ReadEnvironment();
  if (auto error = ParseHostSettings(dos.env, settings_)) Fail(*error);
  if (auto it = dos.env.find("DOORKIT_DRIVES"); it != dos.env.end()) {
    std::string error = dos::ParseDriveMap(it->second, dos.drives);
    if (!error.empty()) Fail("DOORKIT_DRIVES: " + error);
  }
}

void Session::OpenLocal() {
  std::string error;
  switch (settings_.local.kind) {
    case LocalSetting::Kind::kDefault:
      tty_device_ = TtyTerminal::Open(kTtyPath, error);
      break;
    case LocalSetting::Kind::kTty:
      tty_device_ = TtyTerminal::Open(kTtyPath, error);
      if (!tty_device_) Fail("DOORKIT_LOCAL: " + error);
      break;
    case LocalSetting::Kind::kKeys:
      keys_ = LocalKeysFile::Open(settings_.local.path, error);
      if (!keys_) Fail("DOORKIT_LOCAL: " + error);
      break;
    case LocalSetting::Kind::kNone:
      break;
  }
}

void Session::OpenSoundFile() {
  std::string error;
  const std::string& path = settings_.sound.path;
  auto report = [this](const std::string& line) { ReportSoundFile(line); };
  if (settings_.sound.kind == SoundSetting::Kind::kWav) {
    auto wav = SoundWav::Open(path, ProcessMonotonicMs, error);
    if (wav) wav->SetFailureReport(report);
    sound_ = std::move(wav);
  } else if (settings_.sound.kind == SoundSetting::Kind::kLog) {
    auto log = SoundLog::Open(path, ProcessMonotonicMs, error);
    if (log) log->SetFailureReport(report);
    sound_ = std::move(log);
  } else {
    return;
  }
  if (!sound_) Fail("DOORKIT_SOUND: " + error);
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

// A socket another running door answers on is that door's: this run goes on without a
// console (the caller loses nothing) and says so. So does a path the door cannot have (a
// directory others may write, another user's file or socket): whoever holds it never
// costs the caller the call. Only a pattern that is malformed is the setting's fault.
void Session::StartConsole(int node) {
  if (console_) return;
  std::string error;
  std::optional<std::string> path = ExpandConsolePath(*settings_.console, node, error);
  if (!path) Fail("DOORKIT_CONSOLE: " + error);
  if (ConsoleSocketAnswers(*path)) {
    ReportLine("DOORKIT_CONSOLE: " + *path +
               " is in use by another running door; this run has no console");
    return;
  }
  console_ = ConsoleServer::Open(*path, machine.video, ProcessMonotonicMs, error);
  if (!console_) {
    ReportLine("DOORKIT_CONSOLE: " + error + "; this run has no console");
    return;
  }
  if (wired_) {
    WireConsole();
    signals::WatchFatal(EmergencyEnd);
  }
}

// While the local screen is drawn on the terminal that standard error also reaches, a
// line there would tear the sysop's screen: it waits until the terminal is restored.
void Session::ReportSoundFile(const std::string& line) {
  if (tty_ && !finished_ && isatty(STDERR_FILENO)) {
    held_reports_.push_back(line);
    return;
  }
  WriteStderrLine(line);
}

// The terminal is the sysop's only when it is not the caller's line.
void Session::ChooseLocal() {
  if (tty_device_ && lines_ && lines_->UsesTerminal(tty_device_->DeviceName(kTtyPath))) {
    if (settings_.local.kind == LocalSetting::Kind::kTty)
      Fail(std::string("DOORKIT_LOCAL: ") + kTtyPath + " is the caller's line");
    tty_device_.reset();
  }
  if (tty_device_)
    tty_ = std::make_unique<LocalTty>(std::move(tty_device_), machine.video, ProcessMonotonicMs);
}

void Session::ChooseSound() {
  auto bell = [this]() -> std::unique_ptr<pc::SoundSink> {
    if (!tty_) return nullptr;  // a bell needs the sysop's terminal
    LocalTty* tty = tty_.get();
    return std::make_unique<SoundBell>([tty] { tty->Bell(); }, ProcessMonotonicMs);
  };
  switch (settings_.sound.kind) {
    case SoundSetting::Kind::kAuto:
      sound_ = OpenAlsaSound();
      if (!sound_) sound_ = bell();
      break;
    case SoundSetting::Kind::kAlsa:
      sound_ = OpenAlsaSound();
      if (!sound_)
        Fail(AlsaAvailable() ? "DOORKIT_SOUND: alsa: no sound device opens"
                             : "DOORKIT_SOUND: alsa: this build has no ALSA support");
      break;
    case SoundSetting::Kind::kBell:
      sound_ = bell();
      break;
    default:
      break;  // none, or the wav or log file already open
  }
}

void Session::SetUpScreen() {
  int rows = settings_.rows;
  if (rows == 0) rows = tty_ && tty_->rows() >= 50 ? 50 : 25;
  machine.video.Reset(rows, false);
  machine.console.Window(1, 1, pc::TextVideo::kColumns, rows);
}

void Session::Wire() {
  if (tty_) local_keys_.Add(tty_.get());
  if (keys_) local_keys_.Add(keys_.get());
  machine.keyboard.AttachSource(&local_keys_);
  WireSound();
  offer.caller_gone = signals::CallerGone;
  offer.free_memory_kb = HostFreeMemoryKb;
  WireWaits();
  clock.SetBeforeSleep([this] { BeforeWait(); });
  offer.console_line = [this](std::string_view line) { machine.console.WriteLine(line); };
  dos.open_file = OpenRegularFile;
  dos.sync_file = [this](std::FILE* file) { return board_files_.Note(file); };
  dos.replace_later = [this](const std::string& path, std::span<const std::uint8_t> bytes) {
    board_files_.Queue(path, bytes);
  };
  // The console may open later (a node known from the drop file): asked at each page.
  offer.page_moment = [this](bool paging, std::string_view reason) {
    if (console_) console_->Page(paging ? std::optional<std::string>(reason) : std::nullopt);
  };
  if (!settings_.page_command.empty())
    offer.start_page_command = [path = settings_.page_command](std::uint8_t node,
                                                               std::string_view caller,
                                                               std::string_view reason) {
      StartPageCommandOrSay(path, node, caller, reason);
    };
  wired_ = true;
  if (console_) WireConsole();
}

// Tones and the door's BEL reach the tty as DOORKIT_SOUND says, and every console viewer.
void Session::WireSound() {
  pc::SoundSink* sink = sound_.get();
  if (console_) {
    ConsoleServer* console = console_.get();
    console_bell_ = std::make_unique<SoundBell>([console] { console->Bell(); });
    sound_tee_ = std::make_unique<SoundTee>(sound_.get(), console_bell_.get());
    sink = sound_tee_.get();
  }
  machine.speaker.AttachSink(sink);
  LocalTty* tty = tty_ && settings_.sound.kind != SoundSetting::Kind::kNone ? tty_.get() : nullptr;
  ConsoleServer* console = console_.get();
  if (tty || console)
    machine.console.SetBell([tty, console] {
      if (tty) tty->Bell();
      if (console) console->Bell();
    });
}

void Session::WireWaits() {
  if (tty_) {
    LocalTty* tty = tty_.get();
    waiter_.AddInput(
        {tty->fd(), [tty] { tty->Drain(); },
         [tty] {
           return std::optional<double>(
               std::min(tty->TimeoutLeftMs().value_or(kTerminalModeLookMs), kTerminalModeLookMs));
         }});
  }
  if (keys_ && keys_->poll_fd() >= 0) {
    LocalKeysFile* keys = keys_.get();
    waiter_.AddInput({keys->poll_fd(), [keys] { keys->Drain(); }, nullptr},
                     [keys] { keys->NoteQuiet(); });
  } else if (keys_) {
    // A file has no readiness event for what is appended later: it is looked at as before.
    waiter_.AddInput({-1, nullptr, [] { return std::optional<double>(kKeysFileLookMs); }});
  }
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
  ConsoleServer* console = console_.get();
  local_keys_.Add(console);
  WireSound();
  waiter_.AddInput({console->poll_fd(), [console] { console->Service(); },
                    [console] { return console->TimeoutLeftMs(); }});
}

// Before every wait: a terminal whose mode changed under the door (a stop and `fg`, a
// program run beside it) is taken back and drawn whole, then the changes are drawn.
void Session::RefreshNow() {
  if (console_) console_->Refresh(true);
  if (!tty_) return;
  if (signals::TakeResized()) tty_->Resized();
  tty_->Reclaim();
  tty_->Refresh(true);
}

// The caller's output has gone by now: the board files the door wrote since its last wait
// go to the disk's queue while it waits.
void Session::BeforeWait() {
  RefreshNow();
  board_files_.WriteQueued();
}

void Session::WriteDump(bool report) {
  if (!settings_.screen_dump || dump_written_.exchange(true)) return;
  const char* path = settings_.screen_dump->c_str();
  if (!WriteScreenDump(path, machine.video, machine.keyboard.flags()) && report)
    ReportLine(std::string("DOORKIT_SCREEN_DUMP: ") + path + " cannot be written");
}

void Session::Finish() {
  if (finished_) return;
  finished_ = true;
  if (tty_) tty_->Finish();
  if (console_) console_->Finish();
  for (const std::string& line : held_reports_) WriteStderrLine(line);
  WriteDump(true);
  machine.speaker.AttachSink(nullptr);
  sound_.reset();  // a WAV file gets its final header
  machine.AttachWaiter(nullptr);
  machine.serial.FlushLines();  // the caller's last bytes first: the disk may take a while
  board_files_.SyncAll();
  if (active == this) {
    active = nullptr;
    signals::Uninstall();
  }
}

void Session::Emergency() {
  if (tty_) tty_->EmergencyRestore();
  if (console_) console_->RemoveSocket();
  WriteDump(false);
}

void Session::Suspend() {
  if (tty_) tty_->Suspend();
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
    code = kOutOfMemoryExit;
    report = kOutOfMemoryLine;
  } catch (...) {
    impl_->session.Finish();
    throw;
  }
  impl_->session.Finish();
  ReportLine(report);
  return code;
}

}  // namespace host
