/*
 * Runs small shell scripts through StartPageCommand and checks what they saw, how they ended and
 * what they left behind, beside plain table checks of the text, setting and link functions. The
 * started program is detached from the test process, so a script reports by writing files into a
 * temporary directory, and the test polls for a marker file before reading the others. A script
 * therefore has to write its marker last. Several tests change process-wide state such as the
 * environment or standard error around the start and undo it afterwards.
 */
#include "platform/host/page_command.h"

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

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using dos::testing::TempDir;

// Polls about every 10 ms. The condition is tested before the clock, so it runs at least once even
// with a limit of zero.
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
  // The marker is the two characters @D, so '@D/child' becomes the directory's path plus /child,
  // while a plain D stays. Each search starts again at the front, so the path itself must not
  // contain the marker.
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
  // The line reads like "12 (name) S 1 ...". The name may itself hold spaces or parentheses, so
  // the last ')' is the one that ends it, and the state letter stands two places further on.
  std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

bool Gone(pid_t pid) {
  // Signal 0 delivers nothing and just checks that the process exists. A zombie still exists, so
  // this turns true only after the process has been reaped, which is stricter than !Running.
  return kill(pid, 0) != 0 && errno == ESRCH;
}

bool HasChildren() {
  // With WNOHANG, waitpid gives 0 for children still running and a pid for one that has ended,
  // which it reaps here. Both count as having children; ECHILD alone means none.
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

// Standard error of this process sent to a file while it lives.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The copy has to be taken before dup2, which closes the old descriptor 2.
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
  // Control bytes are dropped one by one, not as whole escape sequences: of \x1b[2J the ESC goes
  // and "[2J" stays. Shell characters pass unchanged, since no quoting is added.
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
    // A fresh string for each case, because the path is written only on success and an earlier
    // case's value would otherwise show through.
    std::string path;
    EXPECT_EQ(ParsePageCommand(c.env, path), c.error);
    EXPECT_EQ(path, c.path);
  }
}

TEST(PageCommand, TheCommandGetsEachTextAsDataAndNothingOfTheDoor) {
  TempDir dir;
  // Texts are written with a zero byte after each, so spaces or quotes inside one cannot blur
  // where it ends.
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
  // The script gets the number through its environment and looks it up among its own open
  // descriptors. The pipe has no close-on-exec flag, so a plain fork and exec would pass it on.
  setenv("HELD_FD", std::to_string(held[0]).c_str(), 1);
  // A stale value the command must not see; the count of 1 below shows it was replaced, not joined
  // by a second entry.
  setenv("DOORKIT_REASON", "left over", 1);
  // If a shell ever evaluated this text, the touch would create "ran". The line break and tab are
  // dropped and \x81\xE1 become üß, so the end "x\n\t\x81\xE1" arrives as "xüß".
  const std::string reason = "\"q\" 'a' $(touch @D/ran); x\n\t\x81\xE1";
  std::string why;
  {
    // Standard error is swapped just for the start. The processes started meanwhile inherit the
    // file, so output written after the block ends still lands there.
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
  // The zero bytes are added as single characters because a literal containing them would be cut
  // at the first. "3" is the script's argument count, followed by the node, caller and reason.
  EXPECT_EQ(dir.Read("args"),
            command + '\0' + "3" + '\0' + "7" + '\0' + "Ann Äberg" + '\0' + utf8_reason + '\0');
  EXPECT_EQ(dir.Read("env"), std::string("7") + '\0' + "Ann Äberg" + '\0' + utf8_reason + '\0');
  EXPECT_EQ(dir.Read("count"), "1\n");
  EXPECT_EQ(dir.Read("stdin"), "");
  EXPECT_FALSE(dir.Exists("ran"));
  EXPECT_FALSE(dir.Exists("held"));
  EXPECT_NE(std::stoi(dir.Read("ppid")), getpid());
  // Both streams go into one pipe, which keeps the order in which the script wrote them.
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
  // An ignored signal stays ignored in child processes, so in "stays" the background sleep
  // outlives SIGTERM as well. A trap with a handler is reset in children, so in "leaves" the sleep
  // dies of it.
  const Case cases[] = {
      {"leaves", "trap 'echo term > \"$d/term\"; exit 0' TERM", true},
      {"stays", "trap '' TERM", false},  // only SIGKILL ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The pid file is renamed into place, so it is complete once it exists, and "child" has been
    // written by then. The script ends in wait because a shell runs its trap at once there, not
    // after a foreground program finishes.
    const std::string command = Script(dir, "hang", std::string("d='@D'\n") + c.on_term + R"(
sleep 100 &
echo $! > "$d/child"
echo $$ > "$d/pid.new" && mv "$d/pid.new" "$d/pid"
wait
)");
    // SIGTERM is due 1.5 s after the start and SIGKILL at 2 s, well inside WaitFor's 10 s and far
    // short of the 100 s sleep.
    const PageCommandLimits limits{1500ms, 500ms};
    ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", limits), "");
    ASSERT_TRUE(WaitFor([&] { return dir.Exists("pid"); }));
    const pid_t pid = std::stoi(dir.Read("pid")), child = std::stoi(dir.Read("child"));
    EXPECT_TRUE(Running(pid));  // the door did not wait for it
    EXPECT_TRUE(WaitFor([&] { return Gone(pid); }));
    // The sleep loses its parent when the script ends, and whoever adopts it decides when it is
    // reaped, so a zombie is accepted here.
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
  // The watcher lives as long as the command it watches, here up to the 2 s limit, which leaves
  // time to read its name from /proc.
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
  // exec keeps the shell's process id, so the pid in the file is that of the sleep itself and the
  // kill at the end reaches it.
  const std::string command =
      Script(dir, "hang", "echo $$ > '@D/pid.new' && mv '@D/pid.new' '@D/pid'\nexec sleep 100\n");
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);  // the door's end and the caller's
  ASSERT_EQ(StartPageCommand(command, 1, "Ann", "help", {5000ms, 500ms}), "");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("pid"); }));
  close(line[0]);  // the door hangs up
  pollfd caller{line[1], POLLIN, 0};
  // End of file makes the socket readable. Had the command or its watcher kept a copy of line[0],
  // poll would time out after 2 s and return 0, as the command may run for 5 s.
  EXPECT_EQ(poll(&caller, 1, 2000), 1);
  char byte;
  EXPECT_EQ(read(line[1], &byte, 1), 0);  // the caller sees the end at once
  close(line[1]);
  kill(std::stoi(dir.Read("pid")), SIGKILL);
}

TEST(PageCommand, ACommandThatCannotStartIsToldAndNothingIsLeft) {
  TempDir dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  dir.Write("no-interpreter", "just words\n");
  // The execute bit is set, so the start gets past the permission check and fails on the content:
  // execve does not fall back to reading the file as a shell script.
  chmod((dir / "no-interpreter").c_str(), 0755);
  dir.MakeDir("a-directory");
  const std::pair<std::string, std::string> cases[] = {
      {dir / "missing", "No such file or directory"},
      {dir / "not-executable", "Permission denied"},
      {dir / "no-interpreter", "Exec format error"},
      {dir / "a-directory", "Permission denied"},
  };
  for (const auto& [path, error] : cases) {
    // The exact system error is known on return because the start waits until the exec has either
    // succeeded or reported its errno.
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
  // Without a colon, the shell's "-unset" default applies just when the variable is absent; an
  // empty one would print nothing, so the two can be told apart.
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
  // The marker of the first run must go, or the next wait would pass before the second run has
  // written its link.
  std::filesystem::remove(dir / "done");
  EXPECT_EQ(StartPageCommand(command, 4, "Ann", "help"), "");
  ASSERT_TRUE(WaitFor([&] { return dir.Exists("done"); }));
  EXPECT_EQ(dir.Read("link"), "unset");
}

}  // namespace
}  // namespace host
