// Twenty nodes adding to one wall at the same moment, each a process of its own (the lock
// must hold across processes), while another process keeps reading the file.
#include <doorkit/testing.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "wall_door.h"
#include "wall_file.h"

namespace wall {
namespace {

constexpr int kNodes = 20;
const std::string kFirstLine = "Sam Sysop\tWelcome to the wall\n";

std::string LineOf(int node) {
  return "Caller " + std::to_string(node) + "\tline from node " + std::to_string(node) + "\n";
}

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whole lines only, each one that somebody wrote: the number of lines, or -1 when torn.
int WholeLines(const std::string& content) {
  static const std::set<std::string> known = [] {
    std::set<std::string> s{kFirstLine};
    for (int n = 1; n <= kNodes; ++n) s.insert(LineOf(n));
    return s;
  }();
  int lines = 0;
  for (std::size_t at = 0; at < content.size(); ++lines) {
    const std::size_t end = content.find('\n', at);
    if (end == std::string::npos || !known.count(content.substr(at, end - at + 1))) return -1;
    at = end + 1;
  }
  return lines;
}

// Blocks until the parent closes the starting pipe.
void AwaitStart(int go) {
  char c;
  while (::read(go, &c, 1) < 0) {
  }
}

int AddOneLine(const std::string& path, int node) {
  kit::testing::DoorTest call({.caller_name = "Caller " + std::to_string(node), .node = node});
  call.CallerTypes("line from node " + std::to_string(node) + "\r");
  const kit::testing::CallOutcome out =
      call.Run([&](kit::DoorRun& run) { WallDoor(run, {.file = path}); });
  return out.exit_code == 0 && out.caller_screen.FindRow("Your line is on the wall.") != 0 ? 0 : 1;
}

// Reads the wall over and over until told to stop: never a torn file, never fewer lines
// than before. Exit 0 when the last read holds every line.
int WatchWall(const std::string& path, int stop) {
  int seen = 1;
  for (;;) {
    char c;
    const bool stopping = ::read(stop, &c, 1) == 0;
    const int lines = WholeLines(Content(path));
    if (lines < seen) return 1;
    seen = lines;
    if (stopping) return seen == kNodes + 1 ? 0 : 2;
  }
}

pid_t Spawn(const std::function<int()>& child, const std::vector<int>& close_in_child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd : close_in_child) ::close(fd);
    ::_exit(child());
  }
  return pid;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(WallManyNodes, TwentyDoorsAddingAtOnceKeepEveryLineAndNeverTearTheFile) {
  ScratchDir shared;
  const std::string path = shared.file("WALL.TXT");
  shared.Write("WALL.TXT", kFirstLine);
  int go[2], stop[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ::fcntl(stop[0], F_SETFL, O_NONBLOCK);

  const pid_t watcher = Spawn([&] { return WatchWall(path, stop[0]); }, {go[1], stop[1]});
  std::vector<pid_t> writers;
  for (int node = 1; node <= kNodes; ++node) {
    writers.push_back(Spawn(
        [&, node] {
          AwaitStart(go[0]);
          return AddOneLine(path, node);
        },
        {go[1], stop[1]}));
  }
  ::close(go[1]);  // all twenty start now
  for (pid_t pid : writers) EXPECT_EQ(ExitStatus(pid), 0);
  ::close(stop[1]);
  EXPECT_EQ(ExitStatus(watcher), 0);
  ::close(go[0]);
  ::close(stop[0]);

  const std::string content = Content(path);
  EXPECT_EQ(WholeLines(content), kNodes + 1) << content;
  std::set<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.insert(line + "\n");
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kNodes + 1));
  EXPECT_EQ(shared.Entries(), (std::vector<std::string>{"WALL.TXT", "WALL.TXT.lock"}));
}

}  // namespace
}  // namespace wall
