#include "platform/host/process/page_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using dos::testing::TempDir;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A shell script in the test's directory; `D` in the body stands for that directory.
std::string Script(const TempDir& dir, const std::string& name, std::string body) {
  for (std::size_t at; (at = body.find("@D")) != std::string::npos;)
    body.replace(at, 2, dir.path());
  dir.Write(name, "#!/bin/sh\n" + body);
  chmod((dir / name).c_str(), 0755);
  return dir / name;
}

// Still running: present and not a zombie waiting for its parent.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

bool Gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

bool HasChildren() {
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

// Standard error of this process sent to a file while it lives.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrToFile() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(PageCommand, TextsReachTheCommandInUtf8WithoutControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain words", "plain words"},
      {"\"q\" 'a' $(id); `x` \\ & | > *", "\"q\" 'a' $(id); `x` \\ & | > *"},
      {"line\none\r\ttab\x1b[2J\x07\x7f", "lineonetab[2J"},
      {"\x81\x94\xE1\x8E \xB0\xDB", "üößÄ ░█"},
      {"", ""},
  };
  for (const auto& [cp437, utf8] : cases) EXPECT_EQ(PageArgument(cp437), utf8) << cp437;
}

TEST(PageCommand, TheSettingIsAnAbsolutePath) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string path;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {{}, "", std::nullopt},
      {{{"DOORKIT_PAGE_COMMAND", ""}}, "", std::nullopt},
      {{{"DOORKIT_PAGE_COMMAND", "/usr/local/bin/page me"}},
       "/usr/local/bin/page me",
       std::nullopt},
      // Missing at start is no fault of the form: each page says so and goes on.
      {{{"DOORKIT_PAGE_COMMAND", "/no/such/file"}}, "/no/such/file", std::nullopt},
      {{{"DOORKIT_PAGE_COMMAND", "notify-send"}},
       "",
       "DOORKIT_PAGE_COMMAND: \"notify-send\" is not an absolute path"},
      {{{"DOORKIT_PAGE_COMMAND", "./page.sh"}},
       "",
       "DOORKIT_PAGE_COMMAND: \"./page.sh\" is not an absolute path"},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ParsePageCommand(c.env, path), c.error);
    EXPECT_EQ(path, c.path);
  }
}

TEST(PageCommand, TheCommandGetsEachTextAsDataAndNothingOfTheDoor) {
  TempDir dir;
  const std::string command = Script(dir, "page", R"(d='@D'
printf '%s\0' "$0" "$#" "$@" > "$d/args"
printf '%s\0' "$DOORKIT_NODE" "$DOORKIT_CALLER" "$DOORKIT_REASON" > "$d/env"
env | grep -c '^DOORKIT_REASON=' > "$d/count"
cat > "$d/stdin"
[ -e /proc/$$/fd/$HELD_FD ] && echo held > "$d/held"
echo $PPID > "$d/ppid"
echo to stdout
echo to stderr >&2
touch "$d/done"
)");
  int held[2];
  ASSERT_EQ(pipe(held), 0);  // a descriptor the door has open, as the caller's line is
  setenv("HELD_FD", std::to_string(held[0]).c_str(), 1);
  setenv("DOORKIT_REASON", "left over", 1);
  const std::string reason = "\"q\" 'a' $(touch @D/ran); x\n\t\x81\xE1";
  std::string why;
  {
    StderrToFile err(dir / "stderr");
    std::string typed = reason;
    typed.replace(typed.find("@D"), 2, dir.path());
    why = StartPageCommand(command, 7,
                           "Ann \x8E"
                           "berg",
                           typed);
  }
  unsetenv("DOORKIT_REASON");
  unsetenv("HELD_FD");
  EXPECT_EQ(why, "");
  EXPECT_FALSE(HasChildren());  // nothing left for the door to reap, now or later
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("done"); }));
  const std::string utf8_reason = "\"q\" 'a' $(touch " + dir.path() + "/ran); xüß";
  EXPECT_EQ(dir.Read("args"),
            command + '\0' + "3" + '\0' + "7" + '\0' + "Ann Äberg" + '\0' + utf8_reason + '\0');
  EXPECT_EQ(dir.Read("env"), std::string("7") + '\0' + "Ann Äberg" + '\0' + utf8_reason + '\0');
  EXPECT_EQ(dir.Read("count"), "1\n");
  EXPECT_EQ(dir.Read("stdin"), "");
  EXPECT_FALSE(dir.Exists("ran"));
  EXPECT_FALSE(dir.Exists("held"));
  EXPECT_NE(std::stoi(dir.Read("ppid")), getpid());
  EXPECT_EQ(dir.Read("stderr"), "to stdout\nto stderr\n");
  close(held[0]);
  close(held[1]);
}

TEST(PageCommand, ACommandStillRunningWhenTheTimeIsUpIsEndedWithWhatItStarted) {
  struct Case {
    const char* name;
    const char* on_term;
    bool leaves_on_term;
  };
  const Case cases[] = {
      {"leaves", "trap 'echo term > \"$d/term\"; exit 0' TERM", true},
      {"stays", "trap '' TERM", false},  // only SIGKILL ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string command = Script(dir, "hang", std::string("d='@D'\n") + c.on_term + R"(
sleep 100 &
echo $! > "$d/child"
echo $$ > "$d/pid.new" && mv "$d/pid.new" "$d/pid"
wait
)");
    const PageCommandLimits limits{1500ms, 500ms};
    ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", limits), "");
    ASSERT_TRUE(WaitFor([&] { return dir.Exists("pid"); }));
    const pid_t pid = std::stoi(dir.Read("pid")), child = std::stoi(dir.Read("child"));
    EXPECT_TRUE(Running(pid));  // the door did not wait for it
    EXPECT_TRUE(WaitFor([&] { return Gone(pid); }));
    EXPECT_TRUE(WaitFor([&] { return !Running(child); }));
    EXPECT_EQ(dir.Exists("term"), c.leaves_on_term);
    if (Running(child)) kill(child, SIGKILL);  // a failed check leaves nothing behind
  }
}

// The command's parent, which waits to end it, shows in `ps` by a name of its own.
TEST(PageCommand, TheWatcherIsNamedForWhatItIs) {
  TempDir dir;
  const std::string command = Script(dir, "wait", R"(d='@D'
echo $PPID > "$d/ppid.new" && mv "$d/ppid.new" "$d/ppid"
sleep 5
)");
  ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {2000ms, 500ms}), "");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("ppid"); }));
  const std::string watcher = dir.Read("ppid");
  std::ifstream comm("/proc/" + watcher.substr(0, watcher.find('\n')) + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(name, "page-watcher");
}

// The caller's line ends when the door closes it, however long the command runs.
TEST(PageCommand, NothingStartedForThePageHoldsTheDoorsDescriptors) {
  TempDir dir;
  const std::string command =
      Script(dir, "hang", "echo $$ > '@D/pid.new' && mv '@D/pid.new' '@D/pid'\nexec sleep 100\n");
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);  // the door's end and the caller's
  ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {5000ms, 500ms}), "");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("pid"); }));
  close(line[0]);  // the door hangs up
  pollfd caller{line[1], POLLIN, 0};
  EXPECT_EQ(poll(&caller, 1, 2000), 1);
  char byte;
  EXPECT_EQ(read(line[1], &byte, 1), 0);  // the caller sees the end at once
  close(line[1]);
  kill(std::stoi(dir.Read("pid")), SIGKILL);
}

// Standard descriptors swapped for the test's own while a command starts.
class Standard {
 public:
  Standard(std::initializer_list<int> fds, int with) : fds_(fds) {
    for (int fd : fds_) {
      saved_.push_back(dup(fd));
      dup2(with, fd);
    }
  }
  ~Standard() {
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      dup2(saved_[i], fds_[i]);
      close(saved_[i]);
    }
  }

 private:
  std::vector<int> fds_;
  std::vector<int> saved_;
};

// Everything until the end of `fd`, or what came by `limit` (`ended` tells which).
std::string ReadToEnd(int fd, std::chrono::milliseconds limit, bool& ended) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + limit;
  ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return got;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
      ended = n == 0;
      return got;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// A command that leaves a child in the background and ends: the child is ended with it,
// long before the run limit, and nothing holds the door's standard error afterwards, so a
// board reading it to its end is not kept waiting. What the command printed came as lines.
TEST(PageCommand, WhatTheCommandLeftBehindEndsWithItAndReleasesStandardError) {
  TempDir dir;
  const std::string command =
      Script(dir, "page", "sleep 100 &\necho $! > '@D/child'\nprintf 'one\\ntwo'\nexit 0\n");
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  {
    Standard swapped({STDERR_FILENO}, err[1]);
    ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {20000ms, 500ms}), "");
  }
  close(err[1]);
  bool ended = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadToEnd(err[0], 10s, ended), "one\ntwo\n");
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  close(err[0]);
  const pid_t child = std::stoi(dir.Read("child"));
  EXPECT_TRUE(WaitFor([&] { return !Running(child); }, 2s));
  if (Running(child)) kill(child, SIGKILL);
}

// Output nobody reads: 10 MB into a standard error pipe that is never drained. The watch
// still ends at its bound, the command's group with it.
TEST(PageCommand, AStandardErrorNobodyReadsDoesNotHoldTheWatchPastItsBound) {
  TempDir dir;
  const std::string command = Script(
      dir, "page", "echo $$ > '@D/pid'\nhead -c 10000000 /dev/zero | tr '\\0' x\nsleep 100\n");
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  {
    Standard swapped({STDERR_FILENO}, err[1]);
    ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {1000ms, 500ms}), "");
  }
  close(err[1]);
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("pid"); }));
  const pid_t pid = std::stoi(dir.Read("pid"));
  std::this_thread::sleep_for(2500ms);  // the bound and its grace, and some
  bool ended = false;
  std::string got = ReadToEnd(err[0], 2s, ended);
  EXPECT_TRUE(ended) << "the watcher still holds standard error";
  EXPECT_LT(got.size(), 1000000u);
  EXPECT_FALSE(Running(pid));
  close(err[0]);
}

// A board that hands the door the caller's connection as 0, 1 and 2: nothing the command
// prints reaches the caller, and nothing started for the page holds the connection.
TEST(PageCommand, NothingReachesTheCallerWhenStandardErrorIsTheirConnection) {
  TempDir dir;
  const std::string command =
      Script(dir, "page", "echo leaked\necho leaked >&2\ntouch '@D/done'\nsleep 100\n");
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  {
    Standard swapped({STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, line[0]);
    ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {5000ms, 500ms}), "");
  }
  close(line[0]);
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("done"); }));
  bool ended = false;
  EXPECT_EQ(ReadToEnd(line[1], 2s, ended), "");
  EXPECT_TRUE(ended) << "something started for the page holds the caller's connection";
  close(line[1]);
}

TEST(PageCommand, ACommandThatCannotStartIsToldAndNothingIsLeft) {
  TempDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  dir.Write("no-interpreter", "just words\n");
  chmod((dir / "no-interpreter").c_str(), 0755);
  dir.MakeDir("a-directory");
  const std::pair<std::string, std::string> cases[] = {
      {dir / "missing", "No such file or directory"},
      {dir / "not-executable", "Permission denied"},
      {dir / "no-interpreter", "Exec format error"},
      {dir / "a-directory", "Permission denied"},
  };
  for (const auto& [path, error] : cases) {
    EXPECT_EQ(StartPageCommand(path, 1, "Ann", "help"), path + ": " + error);
    EXPECT_FALSE(HasChildren());
  }
}

}  // namespace
}  // namespace host

namespace host {
namespace {

TEST(PageCommand, TheWebLinkNamesTheNodeAndNeverATokenInTheSetting) {
  struct Case {
    std::string url, link;
  } cases[] = {
      {"https://bbs.example.org", "https://bbs.example.org/?node=3"},
      {"https://bbs.example.org/", "https://bbs.example.org/?node=3"},
      {"http://127.0.0.1:8023/board/", "http://127.0.0.1:8023/board/?node=3"},
      {"https://bbs.example.org/?token=abc", "https://bbs.example.org/?node=3"},
      {"https://bbs.example.org#x", "https://bbs.example.org/?node=3"},
      {"bbs.example.org", ""},
      {"javascript:alert(1)", ""},
      {"https://", ""},
      {"https:///path", ""},
      {"https://bbs example.org", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageWebLink(c.url, 3), c.link) << c.url;
}

TEST(PageCommand, TheCommandGetsTheNodesWebLink) {
  TempDir dir;
  const std::string command = Script(dir, "page", R"(d='@D'
printf '%s' "${DOORKIT_WEB_LINK-unset}" > "$d/link"
touch "$d/done"
)");
  setenv("DOORKIT_WEB_URL", "https://bbs.example.org/?token=secret", 1);
  setenv("DOORKIT_WEB_LINK", "left over", 1);
  EXPECT_EQ(StartPageCommand(command, 4, "Ann", "help"), "");
  unsetenv("DOORKIT_WEB_URL");
  unsetenv("DOORKIT_WEB_LINK");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("done"); }));
  EXPECT_EQ(dir.Read("link"), "https://bbs.example.org/?node=4");
  std::filesystem::remove(dir / "done");
  EXPECT_EQ(StartPageCommand(command, 4, "Ann", "help"), "");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("done"); }));
  EXPECT_EQ(dir.Read("link"), "unset");
}

}  // namespace
}  // namespace host
