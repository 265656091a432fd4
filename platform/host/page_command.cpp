#include "platform/host/page_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

[[noreturn]] void Exec(const Launch& l) {
  setpgid(0, 0);  // a group of its own, so ending it ends what it started too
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

long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Whether the process behind `pidfd` ended within `ms`.
bool EndsWithin(int pidfd, long ms) {
  const long until = NowMs() + ms;
  for (;;) {
    pollfd p{pidfd, POLLIN, 0};
    const long left = until - NowMs();
    int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// The watcher: the command's parent, in a session of its own so the door's terminal and its
// end do not touch it. It ends the command's group when the time is up and reaps it.
[[noreturn]] void Watch(Launch& l) {
  setsid();
  // Named for what it is, so `ps` shows no second door while it waits on the command.
  prctl(PR_SET_NAME, kWatcherName, 0, 0, 0);
  KeepOnlyStandardDescriptors(l);
  pid_t command = fork();
  if (command < 0) Fail(l, errno);
  if (command == 0) Exec(l);
  close(l.report);
  const long run_ms = l.limits.run_limit.count(), grace_ms = l.limits.grace.count();
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, command, 0));
  if (pidfd >= 0) {
    if (!EndsWithin(pidfd, run_ms)) {
      kill(-command, SIGTERM);
      if (!EndsWithin(pidfd, grace_ms)) kill(-command, SIGKILL);
    }
  } else {
    // No process descriptors: the command stays unreaped until the time is up, so its id
    // cannot pass to another process before the signals.
    poll(nullptr, 0, static_cast<int>(run_ms));
    kill(-command, SIGTERM);
    poll(nullptr, 0, static_cast<int>(grace_ms));
    kill(-command, SIGKILL);
  }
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
  l.dev_null = AboveStandard(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (l.dev_null < 0) return std::string("/dev/null: ") + std::strerror(errno);
  const int code = Spawn(l);
  close(l.dev_null);
  return code == 0 ? std::string() : path + ": " + std::strerror(code);
}

}  // namespace host
