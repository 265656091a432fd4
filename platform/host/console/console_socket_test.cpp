// The console socket's path: what the door takes, replaces and leaves alone.
#include "platform/host/console/console_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/host/console/console_probe.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

// A socket bound at `path` and closed without removing it, as a killed door leaves it.
void LeaveStaleSocket(const std::string& path) {
  // bind creates the socket file and close leaves it behind. With no listener, a later connect
  // gets ECONNREFUSED, which marks the path as stale.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

TEST(ConsoleSocket, AStaleSocketIsReplaced) {
  dos::testing::TempDir dir;
  std::string path = dir / "console.1";
  LeaveStaleSocket(path);
  // Confirms the starting state; otherwise a missing file would let the test pass without any
  // replacement.
  EXPECT_EQ(ProbeConsoleSocket(path), ConsoleProbe::kStale);
  std::string error;
  int fd = ListenConsoleSocket(path, error);
  ASSERT_GE(fd, 0) << error;
  // Nobody accepts here: the kernel completes the probe's connection from the listen queue.
  EXPECT_EQ(ProbeConsoleSocket(path), ConsoleProbe::kAnswers);
  close(fd);
}

TEST(ConsoleSocket, ALiveSocketIsNotTaken) {
  dos::testing::TempDir dir;
  std::string path = dir / "console.1";
  std::string error;
  int first = ListenConsoleSocket(path, error);
  ASSERT_GE(first, 0) << error;
  // The refusal must come from the probe, before any unlink, or the second door would take the
  // first one's path.
  EXPECT_EQ(ListenConsoleSocket(path, error), -1);
  EXPECT_EQ(error, path + " is in use: another running door serves its console there");
  EXPECT_EQ(ProbeConsoleSocket(path), ConsoleProbe::kAnswers);  // still the first door's
  close(first);
}

TEST(ConsoleSocket, PathsThatCannotBeUsed) {
  dos::testing::TempDir dir;
  dir.Write("file", "the sysop's own file");
  dir.MakeDir("open");
  // chmod sets the exact bits, which a mode given at creation would not, since the umask is taken
  // off it.
  chmod((dir / "open").c_str(), 0777);
  dir.MakeDir("sticky");
  chmod((dir / "sticky").c_str(), 01777);
  dir.MakeDir("group");
  chmod((dir / "group").c_str(), 0775);
  dir.MakeDir("own");
  chmod((dir / "own").c_str(), 0755);
  const std::string kOthersMayWrite =
      " is writable by other users (the socket belongs beside the board or in the user's "
      "runtime directory)";
  // Each refusal is compared word for word, which also shows which check made it. "file" itself
  // passes the directory check and fails in the probe, while "file/console.1" already fails
  // because its parent is a regular file.
  struct Case {
    std::string path;
    std::string error;  // empty: the socket is made
  } cases[] = {
      {dir / "file", dir / "file" + " exists and is not a socket"},
      {dir / "missing/console.1", dir / "missing" + ": No such file or directory"},
      {dir / "file/console.1", dir / "file" + " is not a directory"},
      {dir / "open/console.1", dir / "open" + kOthersMayWrite},
      {dir / "sticky/console.1", dir / "sticky" + kOthersMayWrite},
      {dir / "group/console.1", dir / "group" + kOthersMayWrite},
      {dir / "own/console.1", ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, because a successful ListenConsoleSocket leaves `error` untouched and
    // old text would fail the "own" case.
    std::string error;
    int fd = ListenConsoleSocket(c.path, error);
    EXPECT_EQ(fd >= 0, c.error.empty()) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    if (fd >= 0) close(fd);
  }
  // The refused path must not have been unlinked or overwritten.
  EXPECT_EQ(dir.Read("file"), "the sysop's own file");
}

TEST(ConsoleSocket, ConnectSaysWhyNot) {
  dos::testing::TempDir dir;
  std::string path = dir / "console.1";
  std::string error;
  // Nothing exists at the path yet, so connect fails with ENOENT; the stale socket below gives
  // ECONNREFUSED and the other wording.
  EXPECT_EQ(ConnectConsoleSocket(path, error), -1);
  EXPECT_EQ(error, path + ": no console there (is the door running, with DOORKIT_CONSOLE set?)");
  LeaveStaleSocket(path);
  EXPECT_EQ(ConnectConsoleSocket(path, error), -1);
  EXPECT_EQ(error, path + ": no door answers (the socket of a run that has ended)");
}

TEST(ConsoleProbe, TellsWhatIsAtThePath) {
  dos::testing::TempDir dir;
  dir.Write("file", "x");
  EXPECT_EQ(ProbeConsoleSocket(dir / "nothing"), ConsoleProbe::kMissing);
  EXPECT_EQ(ProbeConsoleSocket(dir / "file"), ConsoleProbe::kNotSocket);
  // A missing path must count as not answering, rather than as an error.
  EXPECT_FALSE(ConsoleSocketAnswers(dir / "nothing"));
}

}  // namespace
}  // namespace host
