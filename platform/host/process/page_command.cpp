#include "platform/host/process/page_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/host/process/stderr_line.h"
#include "text/cp437.h"

extern char** environ;

namespace host {
namespace {

constexpr const char* kSetting = "DOORKIT_PAGE_COMMAND";
constexpr const char* kWatcherName = "page-watcher";  // at most 15 characters
constexpr std::string_view kOwnVariables[] = {
    "DOORKIT_NODE=", "DOORKIT_CALLER=", "DOORKIT_REASON=", "DOORKIT_WEB_LINK="};
constexpr std::string_view kWebUrl = "DOORKIT_WEB_URL=";

// Everything the processes after the fork use, made before it: the door may run threads, so
// the forked side only makes async-signal-safe calls and allocates nothing.
struct Launch {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
  int dev_null = -1;
  int report = -1;  // write end: an errno when a step fails, nothing when the program runs
  PageCommandLimits limits;
  bool forward_output = true;  // the command's lines to the door's standard error
};

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

bool OwnVariable(std::string_view entry) {
  for (std::string_view name : kOwnVariables)
    if (entry.substr(0, name.size()) == name) return true;
  return false;
}

std::vector<std::string> CommandEnvironment(const std::string& node, const std::string& caller,
                                            const std::string& reason) {
  std::vector<std::string> env;
  std::string link;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.substr(0, kWebUrl.size()) == kWebUrl)
      link = PageWebLink(entry.substr(kWebUrl.size()), std::atoi(node.c_str()));
    if (!OwnVariable(entry)) env.emplace_back(entry);
  }
  if (!link.empty()) env.push_back("DOORKIT_WEB_LINK=" + link);
  env.push_back("DOORKIT_NODE=" + node);
  env.push_back("DOORKIT_CALLER=" + caller);
  env.push_back("DOORKIT_REASON=" + reason);
  return env;
}

// --- after the fork: async-signal-safe calls only ---

[[noreturn]] void Fail(const Launch& l, int code) {
  [[maybe_unused]] ssize_t n = write(l.report, &code, sizeof code);
  _exit(127);
}

// The door's handlers and blocked signals are the door's own business; the watcher and the
// command start from the defaults (SIGPIPE included, which the door ignores).
void DefaultSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &sa, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The command's standard output and error are the watcher's pipe, nothing of the door's.
[[noreturn]] void Exec(const Launch& l, int output) {
  setpgid(0, 0);  // a group of its own, so ending it ends what it started too
  if (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) Fail(l, errno);
  execve(l.argv[0], l.argv.data(), l.envp.data());
  Fail(l, errno);
}

// The watcher and the command hold nothing of the door: above all not the caller's line,
// which must close when the door lets it go, not when the command ends. Standard input
// becomes /dev/null, standard output the door's standard error; only the report pipe
// stays, and it closes at the exec.
void KeepOnlyStandardDescriptors(const Launch& l) {
  if (dup2(l.dev_null, STDIN_FILENO) < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) Fail(l, errno);
  close_range(3, static_cast<unsigned>(l.report) - 1, 0);
  close_range(static_cast<unsigned>(l.report) + 1, ~0U, 0);
}

// The command's output, passed on to the door's standard error a line at a time (a line
// longer than the buffer in pieces of it), each write bounded by the watch's end, so a
// standard error nobody reads cannot hold the watcher past its bound.
class OutputLines {
 public:
  OutputLines(bool forward, long deadline_ms)
      : target_(forward ? OpenStderrTarget() : StderrTarget{-1}), deadline_ms_(deadline_ms) {}
  // Reads what is there; false at the end of the output.
  bool Read(int fd) {
    const ssize_t n = read(fd, buf_ + used_, sizeof buf_ - used_);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) {
      Finish();
      return false;
    }
    used_ += static_cast<std::size_t>(n);
    std::size_t start = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      if (buf_[i] != '\n') continue;
      Send(buf_ + start, i + 1 - start);
      start = i + 1;
    }
    Move(start);
    if (used_ == sizeof buf_) Flush(used_);
    return true;
  }
  void Finish() {
    if (used_ > 0 && buf_[used_ - 1] != '\n') buf_[used_++] = '\n';
    Flush(used_);
  }

 private:
  void Send(const char* p, std::size_t n) {
    if (target_.fd >= 0) WriteBefore(target_, p, n, deadline_ms_);
  }
  void Flush(std::size_t n) {
    Send(buf_, n);
    Move(n);
  }
  void Move(std::size_t from) {
    std::memmove(buf_, buf_ + from, used_ - from);
    used_ -= from;
  }

  StderrTarget target_;
  long deadline_ms_;
  char buf_[4096 + 1];  // one more for the line end Finish adds
  std::size_t used_ = 0;
};

// What the command left running may finish its output this long after the command ended;
// then its group is ended.
constexpr long kLingerMs = 1000;

// Until the command has ended and its output is closed (every process of its group that
// held it has let it go), or kLingerMs after the command ended, or until `until_ms`.
void WatchUntil(int pidfd, int output, OutputLines& lines, long until_ms) {
  bool running = pidfd >= 0, open = true;
  while (running || open) {
    const long left = until_ms - MonotonicMs();
    if (left <= 0) return;
    pollfd p[2] = {{running ? pidfd : -1, POLLIN, 0}, {open ? output : -1, POLLIN, 0}};
    if (poll(p, 2, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[0].revents) {
      running = false;
      until_ms = std::min(until_ms, MonotonicMs() + kLingerMs);
    }
    if (p[1].revents) open = lines.Read(output);
  }
}

// The watcher: the command's parent, in a session of its own so the door's terminal and its
// end do not touch it. It passes the command's output on as lines and, once the command
// and its output are done (what it left running gets kLingerMs) or the time is up, ends
// the command's whole group (what it left running in the background too), then reaps it. The
// command stays unreaped until then, so its id, the group's, cannot pass to another process before
// the signals.
[[noreturn]] void Watch(Launch& l) {
  setsid();
  // Named for what it is, so `ps` shows no second door while it waits on the command.
  prctl(PR_SET_NAME, kWatcherName, 0, 0, 0);
  KeepOnlyStandardDescriptors(l);
  if (!l.forward_output) {
    // Standard error is the caller's line: the watcher keeps none of it.
    const int null_out = open("/dev/null", O_WRONLY);
    if (null_out < 0 || dup2(null_out, STDOUT_FILENO) < 0 || dup2(null_out, STDERR_FILENO) < 0)
      Fail(l, errno);
    close(null_out);
  }
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail(l, errno);
  pid_t command = fork();
  if (command < 0) Fail(l, errno);
  if (command == 0) Exec(l, out[1]);
  close(out[1]);
  close(l.report);
  const long start = MonotonicMs();
  const long end = start + l.limits.run_limit.count();
  const long last = end + l.limits.grace.count();
  OutputLines lines(l.forward_output, last);
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, command, 0));
  WatchUntil(pidfd, out[0], lines, end);
  kill(-command, SIGTERM);
  WatchUntil(pidfd, out[0], lines, last);
  kill(-command, SIGKILL);
  lines.Finish();
  while (waitpid(command, nullptr, 0) < 0 && errno == EINTR) {
  }
  _exit(0);
}

// The first child only hands the watcher to init (or the board's reaper) and ends at once,
// so the door never has a child of its own left to reap.
[[noreturn]] void Detach(Launch& l) {
  DefaultSignals();
  pid_t watcher = fork();
  if (watcher < 0) Fail(l, errno);
  if (watcher > 0) _exit(0);
  Watch(l);
}

// --- back in the door ---

int ReadReport(int fd) {
  int code = 0;
  ssize_t n;
  while ((n = read(fd, &code, sizeof code)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof code) ? code : 0;
}

// A descriptor above 0..2, which the watcher sets for itself.
int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// A board that gives the door the caller's connection as all of 0, 1 and 2 (inetd without
// a wrapper) would show the caller whatever the command prints: its output is dropped then.
bool StderrIsStandardInOrOut() {
  struct stat err {};
  if (fstat(STDERR_FILENO, &err) != 0) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(fd, &other) == 0 && other.st_dev == err.st_dev && other.st_ino == err.st_ino &&
        !S_ISREG(err.st_mode) && !S_ISCHR(err.st_mode))
      return true;
  }
  return false;
}

int Spawn(Launch& l) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  report[1] = AboveStandard(report[1]);
  l.report = report[1];
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);  // no door handler may run in the child
  pid_t first = fork();
  if (first == 0) Detach(l);
  const int fork_error = first < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(report[1]);
  int code = fork_error;
  if (first > 0) {
    while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    code = ReadReport(report[0]);
  }
  close(report[0]);
  return code;
}

}  // namespace

std::string PageWebLink(std::string_view web_url, int node) {
  std::size_t scheme = 0;
  for (std::string_view prefix : {"http://", "https://"})
    if (web_url.substr(0, prefix.size()) == prefix) scheme = prefix.size();
  const std::string_view rest = web_url.substr(scheme, web_url.find_first_of("?#") - scheme);
  if (scheme == 0 || rest.empty() || rest[0] == '/') return {};
  for (unsigned char c : rest)
    if (c <= ' ' || c >= 0x7f) return {};
  std::string link(web_url.substr(0, scheme + rest.size()));
  while (link.back() == '/') link.pop_back();
  return link + "/?node=" + std::to_string(node);
}

std::optional<std::string> ParsePageCommand(const std::map<std::string, std::string>& env,
                                            std::string& path) {
  auto it = env.find(kSetting);
  if (it == env.end() || it->second.empty()) return std::nullopt;
  if (it->second[0] != '/')
    return std::string(kSetting) + ": \"" + it->second + "\" is not an absolute path";
  path = it->second;
  return std::nullopt;
}

std::string PageArgument(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c < 0x20 || c == 0x7F) continue;
    out += text::Cp437ToUtf8(c);
  }
  return out;
}

std::string StartPageCommand(const std::string& path, std::uint8_t node, std::string_view caller,
                             std::string_view reason, PageCommandLimits limits) {
  Launch l;
  l.limits = limits;
  l.args = {path, std::to_string(node), PageArgument(caller), PageArgument(reason)};
  l.env = CommandEnvironment(l.args[1], l.args[2], l.args[3]);
  l.argv = Pointers(l.args);
  l.envp = Pointers(l.env);
  l.forward_output = !StderrIsStandardInOrOut();
  l.dev_null = AboveStandard(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (l.dev_null < 0) return std::string("/dev/null: ") + std::strerror(errno);
  const int code = Spawn(l);
  close(l.dev_null);
  return code == 0 ? std::string() : path + ": " + std::strerror(code);
}

}  // namespace host
