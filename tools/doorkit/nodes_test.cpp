/*
 * Checks how node lines are worded, how NODE.n records are read, how nodes are found from the
 * CONFIG.n files and how consoles are probed and followed, using real files and sockets in a board
 * directory fixture. The follow tests run FollowNodes on a second thread that writes to a file,
 * while the test thread changes a NODE.n or a console's page and polls the file until its whole
 * text equals the transcript built so far. A byte written to a pipe then ends the follower, and
 * the text is compared once more after the join.
 */
#include "tools/doorkit/nodes.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "kit/core/board_config.h"
#include "kit/core/node_status.h"
#include "kit/testing/board_dir_fixture.h"
#include "platform/host/console/console_server.h"
#include "platform/host/console/console_socket.h"
#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

using namespace std::chrono_literals;
using Kind = NodeState::Kind;

// The bytes have the full size of a record, which is what separates a readable status from a
// malformed one. Fields other than the name and the status keep what a new record holds.
std::vector<std::uint8_t> NodeRecord(std::uint8_t status, const std::string& caller) {
  kit::NodeStatus record;
  record.SetStr(kit::NodeStatus::kUserName, caller);
  record.SetU8(kit::NodeStatus::kStatus, status);
  return {record.bytes().begin(), record.bytes().end()};
}

// Only the system directory is set, since it is the field that tells FindNodes where the node's
// NODE.n lies.
std::vector<std::uint8_t> ConfigRecord(const std::string& system_dir) {
  kit::BoardConfig config;
  config.SetStr(kit::BoardConfig::kSystemDir, system_dir);
  return {config.bytes().begin(), config.bytes().end()};
}

// The size is 0 because NodeState compares every field: a record that reads well must come back
// with no size, and only a malformed one carries its byte count.
NodeState Status(std::uint8_t code, std::string caller) {
  return {Kind::kStatus, code, std::move(caller), 0};
}

TEST(Nodes, EachStatusInWords) {
  struct Case {
    NodeState state;
    ConsoleState console;
    const char* list;
    const char* change;
  };
  // The cases cover each branch of the wording: a code with words, a code without any (42, shown
  // as its number), the possessive of a closed call, an empty caller that drops out along with its
  // comma, and the two states that have no status at all.
  const Case cases[] = {
      {Status(29, "Ann Caller"), ConsoleState::kLive,
       "node 3: in the pager, Ann Caller, console live", "node 3: Ann Caller is in the pager"},
      {Status(17, "Ann Caller"), ConsoleState::kNone, "node 3: in chat, Ann Caller, no console",
       "node 3: Ann Caller is in chat"},
      {Status(6, "Ann Caller"), ConsoleState::kStale, "node 3: idle, Ann Caller, console stale",
       "node 3: Ann Caller is idle"},
      {Status(0, "Ann Caller"), ConsoleState::kRefused,
       "node 3: call closed, Ann Caller, console refused", "node 3: Ann Caller's call is closed"},
      {Status(42, "Ann Caller"), ConsoleState::kNone, "node 3: status 42, Ann Caller, no console",
       "node 3: Ann Caller has status 42"},
      {Status(6, ""), ConsoleState::kNone, "node 3: idle, no console", "node 3: idle"},
      {{Kind::kNoFile, 0, "", 0},
       ConsoleState::kLive,
       "node 3: no status, console live",
       "node 3: no status"},
      {{Kind::kMalformed, 0, "", 12},
       ConsoleState::kNone,
       "node 3: unreadable status (12 bytes), no console",
       "node 3: unreadable status (12 bytes)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListLine(3, c.state, c.console), c.list);
    EXPECT_EQ(ChangeLine(3, c.state), c.change);
  }
  // While the console tells of a page, whatever NODE.n says.
  const ConsolePage page = "need \"help\" \xc3\xbc";
  // The page takes the place of the status words, while the caller still comes from NODE.n. Quotes
  // inside the reason are passed through as typed, not escaped.
  EXPECT_EQ(ListLine(3, Status(29, "Ann Caller"), ConsoleState::kLive, page),
            "node 3: PAGING \"need \"help\" \xc3\xbc\", Ann Caller, console live");
  EXPECT_EQ(ChangeLine(3, Status(29, "Ann Caller"), page),
            "node 3: Ann Caller is PAGING \"need \"help\" \xc3\xbc\"");
  // Without a NODE.n there is no caller to name, so the page stands alone.
  EXPECT_EQ(ListLine(3, {Kind::kNoFile, 0, "", 0}, ConsoleState::kLive, page),
            "node 3: PAGING \"need \"help\" \xc3\xbc\", console live");
  EXPECT_EQ(ChangeLine(3, {Kind::kNoFile, 0, "", 0}, page),
            "node 3: PAGING \"need \"help\" \xc3\xbc\"");
}

TEST(Nodes, TheCallersNameIsShownAsGlyphsSoNoByteReachesTheTerminalAsControl) {
  kit::testing::BoardDir board;
  // In code page 437, 8E is Ä, 1B is the left arrow and 07 is the bullet. The sequence that would
  // clear a terminal's screen therefore comes out as printable text.
  board.Write("NODE.1", NodeRecord(29,
                                   "\x8E"
                                   "ke \x1b[2J\x07"));
  const NodeState state = ReadNodeState(board.file("NODE.1").string());
  EXPECT_EQ(state, Status(29, "Äke ←[2J•"));
  // Fifty bytes are not a record's length, so the state is malformed and keeps the 50 for the
  // message.
  board.Write("NODE.2", std::vector<std::uint8_t>(50, 1));
  EXPECT_EQ(ReadNodeState(board.file("NODE.2").string()), (NodeState{Kind::kMalformed, 0, "", 50}));
  EXPECT_EQ(ReadNodeState(board.file("NODE.3").string()), NodeState{});
}

TEST(Nodes, TheBoardsNodesAreItsConfigFilesEachWithItsOwnSystemDirectory) {
  kit::testing::BoardDir board;
  std::filesystem::create_directories(board.file("sys2"));
  board.Write("CONFIG.1", ConfigRecord(board.dir()));
  board.Write("config.2", ConfigRecord(board.dir() + "\\SYS2"));  // names as DOS matches them
  board.Write("CONFIG.01", ConfigRecord(board.dir()));            // not how the door names it
  // A number above the range of nodes is passed over, as is the extension below that is no number.
  board.Write("CONFIG.226", ConfigRecord(board.dir()));
  board.Write("CONFIG.BAK", ConfigRecord(board.dir()));
  // A node whose system directory does not exist is still listed, but with both its paths empty.
  board.Write("CONFIG.9", ConfigRecord(board.dir() + "\\missing"));
  board.Write("sys2/node.2", NodeRecord(17, "Bo"));
  const std::vector<BoardNode> nodes = FindNodes(dos::Dos{}, board.dir(), "/run/door/node%n.sock");
  // Six files match CONFIG.*, and the nodes left are 1, 2 and 9, in number order.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].number, 1);
  EXPECT_EQ(nodes[0].node_file, board.file("NODE.1").string());
  EXPECT_EQ(nodes[0].node_dir, board.dir());
  EXPECT_EQ(nodes[0].console, "/run/door/node1.sock");
  EXPECT_EQ(nodes[1].number, 2);
  // The path carries the name as it is on disk, in lower case here; node 1 has no file yet and
  // gets the upper-case name.
  EXPECT_EQ(nodes[1].node_file, board.file("sys2/node.2").string());
  EXPECT_EQ(nodes[1].console, "/run/door/node2.sock");
  EXPECT_EQ(nodes[2].number, 9);
  EXPECT_EQ(nodes[2].node_file, "");
  EXPECT_EQ(nodes[2].node_dir, "");
  EXPECT_EQ(FindNodes(dos::Dos{}, board.dir(), "")[0].console, "");
  EXPECT_THROW(FindNodes(dos::Dos{}, board.dir() + "/none", ""), BoardError);

  // DOS paths with a drive letter resolve through the drive map, as the door's do.
  dos::Dos mapped;
  mapped.drives['C'] = board.dir();
  // This replaces CONFIG.1 only on disk; the nodes found earlier keep their paths, and the listing
  // below uses those.
  board.Write("CONFIG.1", ConfigRecord("C:\\sys2"));
  const std::vector<BoardNode> on_c = FindNodes(mapped, "C:\\", "");
  ASSERT_FALSE(on_c.empty());
  EXPECT_EQ(on_c[0].node_file, board.file("sys2/NODE.1").string());

  std::ostringstream out;
  ListNodes(nodes, out);
  EXPECT_EQ(out.str(),
            "node 1: no status, no console\n"
            "node 2: in chat, Bo, no console\n"
            "node 9: no status, no console\n");
}

// Binding alone creates the socket file, but a connection is refused until the socket listens;
// that is how a stale console is made. The caller closes the descriptor, which leaves the file in
// place.
int ListeningSocket(const std::string& path, bool listening) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (listening) listen(fd, 4);
  return fd;
}

TEST(Nodes, AConsoleIsLiveWhileASocketListensThere) {
  kit::testing::BoardDir dir;
  const std::string live = dir.file("live.sock").string(), stale = dir.file("stale.sock").string();
  int listening = ListeningSocket(live, true);
  int left = ListeningSocket(stale, false);  // a socket file nobody answers on
  ASSERT_GE(listening, 0);
  ASSERT_GE(left, 0);
  // Nothing here accepts connections: the listen backlog alone lets a probe connect.
  EXPECT_EQ(ProbeConsole(live), ConsoleState::kLive);
  EXPECT_EQ(ProbeConsole(stale), ConsoleState::kStale);
  EXPECT_EQ(ProbeConsole(dir.file("none.sock").string()), ConsoleState::kNone);
  EXPECT_EQ(ProbeConsole(""), ConsoleState::kNone);
  close(listening);
  close(left);
  // The file outlives its closed socket, so the same path goes from live to stale, not to none.
  EXPECT_EQ(ProbeConsole(live), ConsoleState::kStale);
}

// Opens the file anew on each call, so it sees whatever the follower has flushed by then. A file
// that does not exist yet reads as empty, which lets a wait begin before the follower's thread has
// created it.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns as soon as the condition holds, so the ten seconds are spent only on a failure. The
// steady clock keeps the limit unaffected by changes to the system time.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(Nodes, FollowPrintsEachChangeWhetherTheFileIsWrittenInPlaceOrRenamedOver) {
  kit::testing::BoardDir board;
  board.Write("CONFIG.1", ConfigRecord(board.dir()));
  board.Write("CONFIG.2", ConfigRecord(board.dir()));
  board.Write("NODE.2", NodeRecord(6, "Bo"));
  const std::vector<BoardNode> nodes = FindNodes(dos::Dos{}, board.dir(), "");
  // The output lies outside the watched directory, so writing it raises no events there.
  kit::testing::BoardDir out_dir;
  const auto out_path = out_dir.file("out");
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  // The stream belongs to the thread and is closed when FollowNodes returns, so the text is
  // complete after the join.
  std::thread follower([&] {
    std::ofstream out(out_path);
    FollowNodes(nodes, out, stop[0]);
  });
  std::string expected =
      "node 1: no status, no console\n"
      "node 2: idle, Bo, no console\n";
  // Compares the whole transcript, not just its last line, so a line that is missing, doubled or
  // out of order fails the wait too.
  auto shows = [&](const std::string& line) {
    expected += line + "\n";
    return WaitFor([&] { return ReadText(out_path) == expected; });
  };
  // The starting list must be out before any file changes. A change made earlier could be taken in
  // by the first reading and would then give no change line.
  EXPECT_TRUE(WaitFor([&] { return ReadText(out_path) == expected; }));
  board.Write("NODE.1", NodeRecord(29, "Ann Caller"));  // truncated and written in place
  EXPECT_TRUE(shows("node 1: Ann Caller is in the pager")) << ReadText(out_path);
  board.Write("NODE.1", NodeRecord(29, "Ann Caller"));  // the same again: nothing to tell
  // The event for NODE.1.new matches no node's file name and is ignored; the rename then arrives
  // under the name NODE.1.
  board.Write("NODE.1.new", NodeRecord(17, "Ann Caller"));
  std::filesystem::rename(board.file("NODE.1.new"), board.file("NODE.1"));
  EXPECT_TRUE(shows("node 1: Ann Caller is in chat")) << ReadText(out_path);
  board.Write("NODE.2", NodeRecord(29, "Bo"));
  EXPECT_TRUE(shows("node 2: Bo is in the pager")) << ReadText(out_path);
  std::filesystem::remove(board.file("NODE.1"));
  EXPECT_TRUE(shows("node 1: no status")) << ReadText(out_path);
  board.Write("NODE.1", NodeRecord(6, "Ann Caller"));
  EXPECT_TRUE(shows("node 1: Ann Caller is idle")) << ReadText(out_path);
  // With NODE.2 gone, the node.2 written next is the node's only file, and the follower must take
  // the new spelling from the event to read it.
  std::filesystem::remove(board.file("NODE.2"));
  EXPECT_TRUE(shows("node 2: no status")) << ReadText(out_path);
  board.Write("node.2", NodeRecord(17, "Bo"));  // another case, as DOS names match
  EXPECT_TRUE(shows("node 2: Bo is in chat")) << ReadText(out_path);
  // The follower only polls this end and never reads it, so one byte is enough to stop it.
  [[maybe_unused]] ssize_t n = write(stop[1], "x", 1);
  follower.join();
  EXPECT_EQ(ReadText(out_path), expected);
  close(stop[0]);
  close(stop[1]);
}

}  // namespace
}  // namespace doorkit

namespace doorkit {
namespace {

// A door's console, served on its own thread as the door's idle wait would.
class ServedConsole {
 public:
  explicit ServedConsole(const std::string& path) {
    std::string error;
    int fd = host::ListenConsoleSocket(path, error);
    EXPECT_GE(fd, 0) << error;
    server_ = std::make_unique<host::ConsoleServer>(
        fd, path, video_, [] { return 0.0; }, [](int) { return true; });
    // The lock covers one round of service and is released for the sleep, which gives Page its
    // turn between rounds.
    thread_ = std::thread([this] {
      while (!stop_) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          server_->Service();
          server_->Refresh(true);
        }
        std::this_thread::sleep_for(2ms);
      }
    });
  }
  // The thread uses the server and the mutex, so it must be joined before the members are
  // destroyed; destroying a thread that is still joinable would end the program.
  ~ServedConsole() {
    stop_ = true;
    thread_.join();
  }
  // Called from the test's thread, so it takes the lock the serving loop holds. No reason means
  // that the page is over.
  void Page(std::optional<std::string> reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    server_->Page(std::move(reason));
  }

 private:
  // Declared before the server that is given it, so it is destroyed after the server.
  pc::TextVideo video_;
  std::unique_ptr<host::ConsoleServer> server_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Nodes, TheListAndFollowSayPagingFromTheConsolesPageEvent) {
  kit::testing::BoardDir board;
  board.Write("CONFIG.1", ConfigRecord(board.dir()));
  board.Write("NODE.1", NodeRecord(29, "Ann Caller"));
  const std::vector<BoardNode> nodes =
      FindNodes(dos::Dos{}, board.dir(), board.dir() + "/console.%n");
  ASSERT_EQ(nodes.size(), 1u);
  auto console = std::make_unique<ServedConsole>(nodes[0].console);
  EXPECT_EQ(ReadConsolePage(nodes[0].console), std::nullopt);
  // Byte 81 is ü in code page 437 and must arrive as the UTF-8 pair C3 BC.
  console->Page("need \x81");
  EXPECT_EQ(ReadConsolePage(nodes[0].console), "need \xc3\xbc");
  std::ostringstream list;
  ListNodes(nodes, list);
  EXPECT_EQ(list.str(), "node 1: PAGING \"need \xc3\xbc\", Ann Caller, console live\n");
  // Ends the page so that the follower's first line shows the plain status.
  console->Page(std::nullopt);

  kit::testing::BoardDir out_dir;
  const auto out_path = out_dir.file("out");
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  std::thread follower([&] {
    std::ofstream out(out_path);
    FollowNodes(nodes, out, stop[0]);
  });
  std::string expected = "node 1: in the pager, Ann Caller, console live\n";
  auto shows = [&](const std::string& line) {
    expected += line + "\n";
    return WaitFor([&] { return ReadText(out_path) == expected; });
  };
  EXPECT_TRUE(WaitFor([&] { return ReadText(out_path) == expected; })) << ReadText(out_path);
  console->Page("hi");
  EXPECT_TRUE(shows("node 1: Ann Caller is PAGING \"hi\"")) << ReadText(out_path);
  console->Page(std::nullopt);
  EXPECT_TRUE(shows("node 1: Ann Caller is in the pager")) << ReadText(out_path);
  console->Page("again");
  EXPECT_TRUE(shows("node 1: Ann Caller is PAGING \"again\"")) << ReadText(out_path);
  console.reset();  // the door ends mid-page: no page runs there any more
  EXPECT_TRUE(shows("node 1: Ann Caller is in the pager")) << ReadText(out_path);
  // A door that closes the call mid-page: NODE.n says so before its console has gone.
  console = std::make_unique<ServedConsole>(nodes[0].console);
  board.Write("NODE.1", NodeRecord(29, "Bo"));  // the next caller; the follower connects
  // The follower connects to the new console before it prints this line, so once the line is seen
  // the page below has a viewer.
  EXPECT_TRUE(shows("node 1: Bo is in the pager")) << ReadText(out_path);
  console->Page("late");
  EXPECT_TRUE(shows("node 1: Bo is PAGING \"late\"")) << ReadText(out_path);
  // Code 0 is not the pager, so the follower drops the page itself and prints one line for both
  // changes.
  board.Write("NODE.1", NodeRecord(0, "Bo"));
  EXPECT_TRUE(shows("node 1: Bo's call is closed")) << ReadText(out_path);
  console.reset();
  // Allows time for a wrong extra line to show up; without the pause the stop could get in before
  // it.
  std::this_thread::sleep_for(200ms);  // its end tells nothing new
  [[maybe_unused]] ssize_t n = write(stop[1], "x", 1);
  follower.join();
  EXPECT_EQ(ReadText(out_path), expected);
  close(stop[0]);
  close(stop[1]);
}

}  // namespace
}  // namespace doorkit
