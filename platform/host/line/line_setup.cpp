#include "platform/host/line/line_setup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/dos/program_exit.h"
#include "platform/host/line/line_fd.h"
#include "platform/host/line/line_spec.h"
#include "platform/host/line/line_tcp.h"
#include "platform/host/line/line_termios.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/host/line/utf8_filter.h"

namespace host {
namespace {

// A value that is malformed, or names a line that cannot be had, ends the program before it
// has done anything.
[[noreturn]] void Refuse(const std::string& name, const std::string& what) {
  dos::ExitProgram(1, name + ": " + what);
}

std::string Get(const std::map<std::string, std::string>& env, const std::string& name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

std::unique_ptr<LineFilter> Utf8For(const LineSpec& spec) {
  return std::make_unique<Utf8Filter>(spec.flags.telnet ? Utf8Filter::Keys::kAsSent
                                                        : Utf8Filter::Keys::kAsPc);
}

// From the door's side to the wire's: code page 437 becomes UTF-8 before telnet escapes it.
std::vector<std::unique_ptr<LineFilter>> Filters(const LineSpec& spec) {
  std::vector<std::unique_ptr<LineFilter>> filters;
  // On a telnet line the keys are the telnet filter's to fold, once.
  if (spec.flags.utf8) filters.push_back(Utf8For(spec));
  if (spec.flags.telnet) filters.push_back(std::make_unique<TelnetFilter>());
  return filters;
}

std::unique_ptr<FdLine> Descriptors(int in_fd, int out_fd, const LineSpec& spec) {
  if (isatty(in_fd)) return std::make_unique<TermiosLine>(in_fd, out_fd, Filters(spec));
  return std::make_unique<FdLine>(in_fd, out_fd, FdLine::Ownership::kBorrowed, Filters(spec));
}

// DOORKIT_DROPFILE_CHARSET: the character set of a caller on a drop file's handle, as the
// line flags it gives (none for cp437, the door's own).
constexpr const char* kDropCharset = "DOORKIT_DROPFILE_CHARSET";

pc::LineFlags DropCharsetFlags(const std::map<std::string, std::string>& env) {
  const std::string value = Get(env, kDropCharset);
  pc::LineFlags flags;
  if (value.empty() || value == "cp437") return flags;
  // auto asks the caller's terminal at the start, as the line flag does.
  if (value == "utf8" || value == "auto") {
    (value == "utf8" ? flags.utf8 : flags.auto_utf8) = true;
    return flags;
  }
  Refuse(kDropCharset, "expected cp437, utf8 or auto, not \"" + value + "\"");
}

class Lines : public LineSetup {
 public:
  Lines(pc::Machine& machine, pc::LineFlags drop_charset)
      : machine_(machine), drop_charset_(drop_charset) {}
  ~Lines() override {
    for (int com = 1; com <= pc::SerialHardware::kComPorts; ++com) {
      if (lines_[com - 1]) machine_.serial.AttachLine(com, nullptr);
    }
  }

  void Attach(int com, std::unique_ptr<FdLine> line) {
    machine_.serial.AttachLine(com, line.get());
    lines_[com - 1] = std::move(line);
  }

  std::vector<pc::HostLine*> HostLines() const override {
    std::vector<pc::HostLine*> lines;
    for (const auto& line : lines_) {
      if (line) lines.push_back(line.get());
    }
    return lines;
  }

  std::string AttachHandle(int com, int handle, pc::LineFlags flags) override;

  std::vector<int> PollDescriptors() const override {
    std::vector<int> fds;
    for (const auto& line : lines_) {
      if (line && line->PollDescriptor() >= 0) fds.push_back(line->PollDescriptor());
    }
    return fds;
  }

  bool UsesTerminal(const std::string& tty_path) const override {
    struct stat tty;
    bool have_path = stat(tty_path.c_str(), &tty) == 0;
    for (const auto& line : lines_) {
      if (!line) continue;
      for (int fd : {line->in_fd(), line->out_fd()}) {
        if (fd < 0 || !isatty(fd)) continue;
        if (tty_path == "/dev/tty") {
          if (tcgetsid(fd) == getsid(0)) return true;  // our controlling terminal
          continue;
        }
        struct stat st;
        if (have_path && fstat(fd, &st) == 0 && st.st_rdev == tty.st_rdev) return true;
      }
    }
    return false;
  }

 private:
  pc::Machine& machine_;
  pc::LineFlags drop_charset_;
  std::array<std::unique_ptr<FdLine>, pc::SerialHardware::kComPorts> lines_;
};

std::unique_ptr<FdLine> Connect(const std::string& name, const LineSpec& spec) {
  std::string error;
  std::unique_ptr<FdLine> line;
  switch (spec.form) {
    case LineSpec::Form::kNone:
      return nullptr;
    case LineSpec::Form::kStdio:
      line = Descriptors(STDIN_FILENO, STDOUT_FILENO, spec);
      break;
    case LineSpec::Form::kFd:
      line = Descriptors(spec.fd, spec.fd, spec);
      break;
    case LineSpec::Form::kTcp:
      line = ConnectTcp(spec.host, spec.port, Filters(spec), error);
      break;
    case LineSpec::Form::kDevice:
      line = TermiosLine::Open(spec.path, Filters(spec), error);
      break;
  }
  // A server or device that is not there cannot carry this call.
  if (!line) Refuse(name, error);
  if (spec.flags.auto_utf8) line->SetStandbyUtf8(Utf8For(spec));
  return line;
}

std::string Lines::AttachHandle(int com, int handle, pc::LineFlags flags) {
  std::string error;
  auto spec = ParseLineSpec("fd:" + std::to_string(handle), error);
  if (!spec || !IsLineDescriptor(handle, error)) return error;
  // The board's handle speaks what the drop file says; its character set is the sysop's.
  spec->flags = flags;
  spec->flags.utf8 = drop_charset_.utf8;
  spec->flags.auto_utf8 = drop_charset_.auto_utf8;
  Attach(com, Connect("DOORKIT_COM" + std::to_string(com), *spec));
  return std::string();
}

}  // namespace

std::string LineSetup::AttachHandle(int, int, pc::LineFlags) {
  return "this program takes no caller's line";
}

std::unique_ptr<LineSetup> SetUpLines(pc::Machine& machine,
                                      const std::map<std::string, std::string>& env) {
  signal(SIGPIPE, SIG_IGN);  // a write to a gone caller is a lost carrier, not a signal

  std::string fossil = Get(env, "DOORKIT_FOSSIL");
  if (!fossil.empty() && fossil != "0" && fossil != "1") {
    Refuse("DOORKIT_FOSSIL", "expected 1 or 0, not \"" + fossil + "\"");
  }
  std::array<LineSpec, pc::SerialHardware::kComPorts> specs;
  for (int com = 1; com <= pc::SerialHardware::kComPorts; ++com) {
    std::string name = "DOORKIT_COM" + std::to_string(com);
    std::string value = Get(env, name);
    if (value.empty()) continue;
    std::string error;
    auto spec = ParseLineSpec(value, error);
    if (!spec) Refuse(name, error);
    specs[com - 1] = *spec;
  }

  const pc::LineFlags drop_charset = DropCharsetFlags(env);

  machine.serial.SetFossilResident(fossil != "0");
  auto lines = std::make_unique<Lines>(machine, drop_charset);
  for (int com = 1; com <= pc::SerialHardware::kComPorts; ++com) {
    std::string name = "DOORKIT_COM" + std::to_string(com);
    if (auto line = Connect(name, specs[com - 1])) lines->Attach(com, std::move(line));
  }
  return lines;
}

}  // namespace host
