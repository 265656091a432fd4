// The console server with viewers on real Unix sockets: each viewer gets the screen as the
// tty renderer draws it, keys are held (never dropped) while the keyboard is full, and a
// viewer that stops reading is cut off without the door waiting for it.
#include "platform/host/console/console_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/host/console/console_socket.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/testing/line_test_util.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

using host::testing::ReadFor;
using host::testing::WriteAll;

struct ServerFixture : ::testing::Test {
  void SetUp() override {
    std::string error;
    int fd = ListenConsoleSocket(path, error);
    ASSERT_GE(fd, 0) << error;
    server = std::make_unique<ConsoleServer>(
        fd, path, video, [this] { return now_ms; }, [this](int) { return allow; });
    keyboard.AttachSource(server.get());
  }

  // A viewer that has connected and been accepted.
  int Attach() {
    std::string error;
    int fd = ConnectConsoleSocket(path, error);
    EXPECT_GE(fd, 0) << error;
    server->Service();
    return fd;
  }

  // Everything that arrives within a short while.
  static std::string Received(int fd) { return ReadFor(fd, SIZE_MAX, 200); }

  // What a fresh tty renderer draws for the screen now, and then for each change.
  std::string Reference() {
    std::string out;
    reference.Render(video, out);
    return out;
  }

  dos::testing::TempDir dir;
  std::string path = dir / "console.1";
  pc::TextVideo video;
  pc::BiosKeyboard keyboard;
  double now_ms = 1000;
  bool allow = true;
  std::unique_ptr<ConsoleServer> server;
  ScreenRenderer reference = [] {
    ScreenRenderer r;
    r.SetTerminalSize(80, 50);
    return r;
  }();
};

TEST_F(ServerFixture, SocketIsForTheOwnerAlone) {
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ServerFixture, WholeScreenOnAttachThenOnlyTheChanges) {
  video.Put(1, 1, 'A', 0x1E);
  video.Put(80, 25, 0x1B, 0x07);  // ESC in a cell is drawn as its glyph, never sent
  video.SetCursor(5, 3);
  int fd = Attach();
  std::string first = Received(fd);
  EXPECT_EQ(first, ConsoleRowsAnnouncement(25) + ScreenRenderer::kEnterModes + Reference());
  EXPECT_EQ(first.find("\x1b\x1b"), std::string::npos);

  video.Put(10, 4, 'x', 0x4F);
  server->Refresh(true);
  std::string change = Received(fd);
  EXPECT_EQ(change, Reference());
  EXPECT_LT(change.size(), 40u);

  server->Refresh(true);  // nothing changed: nothing sent
  EXPECT_EQ(Received(fd), "");
  close(fd);
}

TEST_F(ServerFixture, NewRowsAreAnnouncedBeforeTheirDrawing) {
  int fd = Attach();
  Received(fd);
  video.SetRows(50);
  server->Refresh(true);
  std::string got = Received(fd);
  EXPECT_EQ(got.rfind(ConsoleRowsAnnouncement(50), 0), 0u) << got.substr(0, 40);
  close(fd);
}

TEST_F(ServerFixture, EachViewerIsDrawnFromWhereItJoined) {
  int a = Attach();
  Received(a);
  video.Put(2, 2, 'q', 0x07);
  server->Refresh(true);
  int b = Attach();
  std::string for_b = Received(b);
  EXPECT_EQ(for_b, ConsoleRowsAnnouncement(25) + ScreenRenderer::kEnterModes + Reference());
  EXPECT_NE(Received(a).find('q'), std::string::npos);
  EXPECT_EQ(server->viewers(), 2u);
  close(a);
  close(b);
}

TEST_F(ServerFixture, ABellReachesEveryViewer) {
  int a = Attach();
  int b = Attach();
  Received(a);
  Received(b);
  server->Bell();
  EXPECT_EQ(Received(a), "\a");
  EXPECT_EQ(Received(b), "\a");
  close(a);
  close(b);
}

TEST_F(ServerFixture, APeerOfAnotherUserIsRefusedWithNothingSent) {
  allow = false;
  int fd = Attach();
  char c;
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(recv(fd, &c, 1, 0), 0);  // closed, not a byte
  EXPECT_EQ(server->viewers(), 0u);
  close(fd);
}

TEST(ConsolePeer, TheDoorsOwnUserMayAttach) {
  host::testing::SocketPair pair;
  EXPECT_EQ(PeerUid(pair.far()), geteuid());
  EXPECT_TRUE(PeerMayAttach(pair.door()));
}

TEST_F(ServerFixture, KeysGoIntoTheKeyboardAsTtyKeys) {
  int fd = Attach();
  WriteAll(fd, "a\x1bOP\xc3\xa9");  // a, F1, e acute
  server->Service();
  std::vector<int> keys;
  while (keyboard.KeyPressed()) keys.push_back(keyboard.ReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', 0, 0x3B, 0x82}));
  close(fd);
}

TEST_F(ServerFixture, AFastTypistIsHeldNotDropped) {
  int fd = Attach();
  std::string typed;
  for (int i = 0; i < 500; ++i) typed += static_cast<char>('a' + i % 26);
  WriteAll(fd, typed);
  server->Service();
  // The keyboard is full and the viewer's held keys are at their bound: its socket is no
  // longer watched, so the idle wait does not spin on it.
  ASSERT_TRUE(keyboard.KeyPressed());
  server->Service();  // as the idle wait does when the socket is readable
  pollfd p{server->poll_fd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);
  std::string got;
  for (int spins = 0; got.size() < typed.size() && spins < 100000; ++spins) {
    if (keyboard.KeyPressed()) got += static_cast<char>(keyboard.ReadKey());
  }
  EXPECT_EQ(got, typed);
  close(fd);
}

TEST_F(ServerFixture, KeysTypedBeforeAViewerLeavesStillArrive) {
  int fd = Attach();
  std::string typed(200, 'k');
  WriteAll(fd, typed);
  close(fd);  // gone while most of its keys wait for room in the keyboard
  std::string got;
  for (int spins = 0; got.size() < typed.size() && spins < 100000; ++spins) {
    server->Service();
    if (keyboard.KeyPressed()) got += static_cast<char>(keyboard.ReadKey());
  }
  EXPECT_EQ(got, typed);
  EXPECT_EQ(server->viewers(), 0u);
}

TEST_F(ServerFixture, ExtendedKeysOfTwoViewersStayWhole) {
  int a = Attach();
  int b = Attach();
  WriteAll(a, "\x1b[11~\x1b[12~");  // F1, F2
  WriteAll(b, "xy");
  server->Service();
  std::string got;
  while (keyboard.KeyPressed()) got += static_cast<char>(keyboard.ReadKey());
  // Each 0 is followed by its own scan code, whatever the order of the viewers.
  std::string f1 = std::string("\0\x3b", 2), f2 = std::string("\0\x3c", 2);
  EXPECT_EQ(got.size(), 6u);
  EXPECT_NE(got.find(f1), std::string::npos) << got;
  EXPECT_NE(got.find(f2), std::string::npos) << got;
  EXPECT_LT(got.find(f1), got.find(f2));
  EXPECT_LT(got.find('x'), got.find('y'));
  close(a);
  close(b);
}

// Every cell changes: the largest drawing there is, again and again.
void ChangeEveryCell(pc::TextVideo& video, int round) {
  for (int row = 1; row <= video.rows(); ++row)
    for (int col = 1; col <= 80; ++col)
      video.Put(col, row, static_cast<std::uint8_t>(0xB0 + (col + row + round) % 3),
                static_cast<std::uint8_t>((col + round) % 128));
}

TEST_F(ServerFixture, AViewerThatStopsReadingIsCutOffTheOthersGoOn) {
  int stopped = Attach();
  int reading = Attach();
  std::size_t sent_to_reader = 0;
  for (int round = 0; round < 200 && server->viewers() == 2; ++round) {
    ChangeEveryCell(video, round);
    server->Refresh(true);  // never waits: a blocked send would hang the test
    sent_to_reader += Received(reading).size();
    server->Service();
  }
  EXPECT_EQ(server->viewers(), 1u);
  EXPECT_GT(sent_to_reader, 0u);
  // What the stopped viewer had queued stays bounded; then its connection ends.
  std::size_t queued = 0;
  for (;;) {
    char buf[65536];
    ssize_t n = recv(stopped, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    queued += static_cast<std::size_t>(n);
  }
  EXPECT_LT(queued, ConsoleViewer::kMaxUnsentBytes + 512 * 1024);
  close(stopped);
  close(reading);
}

TEST_F(ServerFixture, AViewerWhoseQueueDoesNotMoveIsCutOffOnTheNextDrawing) {
  int stopped = Attach();
  // A few whole drawings fill the kernel's share and queue the rest in the door, well
  // below the byte bound.
  for (int round = 0; round < 3; ++round) {
    ChangeEveryCell(video, round);
    server->Refresh(true);
  }
  ASSERT_EQ(server->viewers(), 1u) << "cut off before the stall rule could show";
  now_ms += ConsoleViewer::kStallMs + 1;
  video.Put(1, 1, '!', 0x07);
  server->Refresh(true);
  EXPECT_EQ(server->viewers(), 0u);
  close(stopped);
}

TEST_F(ServerFixture, FinishRemovesTheSocketAndEndsEveryViewer) {
  int fd = Attach();
  Received(fd);
  server->Finish();
  EXPECT_FALSE(dir.Exists("console.1"));
  char c;
  EXPECT_EQ(recv(fd, &c, 1, 0), 0);
  close(fd);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The page reaches every viewer after the drawing so far; a viewer that attaches while it
// runs is told first, and one that attaches after it ended is told nothing.
TEST_F(ServerFixture, ThePageStartAndEndReachEveryViewer) {
  int a = Attach();
  Received(a);
  video.Put(1, 1, 'P', 0x07);
  server->Page(std::string("hi \x81"));
  const std::string start = "\x1b_doorkit-console page=start reason=hi \xc3\xbc\x1b\\";
  std::string got = Received(a);
  ASSERT_GE(got.size(), start.size());
  EXPECT_EQ(got.substr(got.size() - start.size()), start);  // after the P is drawn
  EXPECT_NE(got.find('P'), std::string::npos);
  int b = Attach();
  EXPECT_EQ(Received(b).rfind(start + ConsoleRowsAnnouncement(25), 0), 0u);
  server->Page(std::nullopt);
  const std::string end = "\x1b_doorkit-console page=end\x1b\\";
  EXPECT_EQ(Received(a), end);
  EXPECT_EQ(Received(b), end);
  int c = Attach();
  EXPECT_EQ(Received(c).rfind(ConsoleRowsAnnouncement(25), 0), 0u);
  for (int fd : {a, b, c}) close(fd);
}

}  // namespace
}  // namespace host
