/*
 * Runs ConnectTcp against real loopback sockets on a single thread, with the test acting as the
 * server. It covers bytes both ways, a close from either end, and the two kinds of failure
 * message.
 */
#include "platform/host/line/line_tcp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "platform/testing/line_test_util.h"

namespace host {
namespace {

using testing::Drain;
using testing::PumpUntil;
using testing::ReadFor;
using testing::WriteAll;

// A listener on the loopback interface at a port the kernel picks.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The kernel completes the handshake for a listening socket by itself, so ConnectTcp can
    // return before Accept is called on the same thread.
    listen(fd, 1);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = std::to_string(ntohs(a.sin_port));
  }
  ~Listener() { close(fd); }
  int Accept() { return accept(fd, nullptr, nullptr); }
  int fd;
  std::string port;
};

TEST(TcpLine, ConnectsAndCarriesBytesUntilTheServerCloses) {
  Listener server;
  std::string error;
  auto line = ConnectTcp("127.0.0.1", server.port, {}, error);
  ASSERT_TRUE(line) << error;
  int peer = server.Accept();
  ASSERT_GE(peer, 0);
  for (char c : std::string("hello")) line->Transmit(static_cast<std::uint8_t>(c));
  line->Flush();
  EXPECT_EQ(ReadFor(peer, 5), "hello");
  WriteAll(peer, "typed");
  EXPECT_EQ(Drain(*line, 5), "typed");
  EXPECT_TRUE(line->Carrier());
  close(peer);
  EXPECT_TRUE(PumpUntil(*line, [&] { return !line->Carrier(); }));
}

TEST(TcpLine, HangUpClosesTheConnection) {
  Listener server;
  std::string error;
  // The listener is IPv4 only; where localhost gives ::1 first, ConnectTcp has to move on to
  // 127.0.0.1.
  auto line = ConnectTcp("localhost", server.port, {}, error);
  ASSERT_TRUE(line) << error;
  int peer = server.Accept();
  line->SetDtr(false);
  char c;
  // The accepted socket blocks, so this waits for the end of the stream, which read reports as 0.
  EXPECT_EQ(read(peer, &c, 1), 0);
  close(peer);
}

TEST(TcpLine, NothingListeningIsAnErrorNotAHang) {
  int port;
  {
    // The listener closes at the end of this block, which leaves a port that refuses connections.
    Listener gone;
    port = std::stoi(gone.port);
  }
  std::string error;
  EXPECT_FALSE(ConnectTcp("127.0.0.1", std::to_string(port), {}, error, 2000));
  EXPECT_NE(error.find("cannot connect"), std::string::npos);
  EXPECT_FALSE(ConnectTcp("no-such-host.invalid", "23", {}, error, 2000));
  EXPECT_NE(error.find("cannot resolve"), std::string::npos);
}

}  // namespace
}  // namespace host
