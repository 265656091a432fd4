/*
 * Keeps one connection to a node's console socket on the event loop, the drawing going out through
 * the events and the keys going in. TryConnect opens the socket, checks its peer, starts a new
 * stream parser and arms the first read wait; OnReadable reads once and arms the next. Redraw
 * closes and reopens the connection to get a whole screen. When the far end closes, the connection
 * is dropped and the state event tells of it, but no retry starts by itself.
 */
#include "tools/doorkit/web/web_console.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/console/console_socket.h"

namespace doorkit::web {
namespace {

// Twenty tries 50 ms apart give a new socket about one second to start listening.
constexpr int kRetries = 20;
constexpr auto kRetryGap = std::chrono::milliseconds(50);

}  // namespace

NodeConsole::NodeConsole(boost::asio::io_context& io, std::string path, Events events)
    : path_(std::move(path)), events_(std::move(events)), fd_(io), retry_(io), redraw_(io) {}

NodeConsole::~NodeConsole() {
  boost::system::error_code ec;
  fd_.close(ec);
}

void NodeConsole::Connect() {
  if (live()) return;
  retries_left_ = kRetries;
  if (!TryConnect()) RetrySoon();
}

void NodeConsole::Redraw(std::function<void()> restart) {
  restart_ = std::move(restart);
  // With asks at 0, 100 and 200 ms after a quiet time, the first reconnects at once, the second
  // sets the timer for 250 ms and the third just replaces `restart_`, so the latest callback is
  // the one that runs.
  if (redraw_pending_) return;
  const auto due = last_redraw_ + kRedrawGap;
  if (std::chrono::steady_clock::now() >= due) {
    last_redraw_ = std::chrono::steady_clock::now();
    // The browsers must start over before the new connection's drawing can reach them.
    restart_();
    Reconnect();
    return;
  }
  redraw_pending_ = true;
  redraw_.expires_at(due);
  redraw_.async_wait([this](const boost::system::error_code& ec) {
    redraw_pending_ = false;
    if (ec) return;
    last_redraw_ = std::chrono::steady_clock::now();
    restart_();
    Reconnect();
  });
}

void NodeConsole::Reconnect() {
  if (live()) {
    Disconnect();
    // TryConnect reports a success itself, so the state event is needed here just for a failure,
    // when the node is no longer live.
    if (!TryConnect()) events_.state();
    return;
  }
  Connect();
}

bool NodeConsole::TryConnect() {
  std::string error;
  int fd = host::ConnectConsoleSocket(path_, error, false);
  if (fd < 0) return false;
  // A socket anyone else serves is no door of this sysop's: nothing of it is shown.
  bool ours = host::PeerMayAttach(fd);
  // The event is sent when the verdict changes, so repeated attempts on the same foreign socket do
  // not repeat it.
  if (refused_ != !ours) {
    refused_ = !ours;
    if (!ours) events_.state();
  }
  if (!ours) {
    close(fd);
    // A refusal counts as settled: no tries are left and true is returned, so the callers do not
    // arm the retry timer.
    retries_left_ = 0;
    return true;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // A page that runs is told again first thing on the new connection.
  stream_ = host::ConsoleStream();
  reason_.clear();
  fd_.assign(fd);
  retries_left_ = 0;
  events_.state();
  WaitRead();
  return true;
}

void NodeConsole::RetrySoon() {
  if (retries_left_-- <= 0) return;
  retry_.expires_after(kRetryGap);
  // Setting the timer again cancels a wait still pending, which comes back with an error and ends
  // there, so two Connect calls do not run two chains of retries.
  retry_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec && !live() && !TryConnect()) RetrySoon();
  });
}

void NodeConsole::Disconnect() {
  boost::system::error_code ec;
  fd_.close(ec);
  // Unsent keys go with their connection, so they are not typed into the next one.
  keys_.clear();
  writing_ = false;
}

void NodeConsole::WaitRead() {
  fd_.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                 [this, fd = fd_.native_handle()](const boost::system::error_code& ec) {
                   // A wait of a connection since closed (and maybe reopened) is void.
                   if (ec || !live() || fd_.native_handle() != fd) return;
                   OnReadable();
                 });
}

// One read a wake: the browsers' writes go on between two, so a door that draws fast does
// not pile its drawing up in front of a browser that reads.
void NodeConsole::OnReadable() {
  char buf[16384];
  ssize_t n;
  do {
    n = recv(fd_.native_handle(), buf, sizeof buf, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Zero bytes mean the far end closed. EAGAIN is no error: `in` stays empty and the wait is armed
  // again.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
    Disconnect();
    events_.state();
    return;
  }
  std::string_view in(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  std::string out;
  while (!in.empty()) {
    in.remove_prefix(stream_.Feed(in, out));
    if (!out.empty()) events_.drawing(out);
    out.clear();
    if (std::optional<int> rows = stream_.TakeRows()) events_.rows(*rows);
    if (std::optional<host::ConsolePageEvent> page = stream_.TakePageEvent()) {
      reason_ = page->reason;
      events_.state();
    }
  }
  WaitRead();
}

std::string NodeConsole::SendKeys(std::string_view keys) {
  if (!live()) return "the node has no console";
  // Keys are taken whole or not at all: with 4000 waiting, 100 more would make 4100 and are
  // refused.
  if (keys_.size() + keys.size() > kMaxUnsentKeys) return "the node is not taking keys now";
  keys_.append(keys);
  Flush();
  return {};
}

void NodeConsole::Flush() {
  // While `writing_` is set a write wait is pending and its handler calls Flush again, so new keys
  // just queue up behind and keep their order.
  while (live() && !keys_.empty() && !writing_) {
    ssize_t n = send(fd_.native_handle(), keys_.data(), keys_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writing_ = true;
      fd_.async_wait(boost::asio::posix::stream_descriptor::wait_write,
                     [this](const boost::system::error_code& ec) {
                       writing_ = false;
                       if (!ec) Flush();
                     });
      return;
    }
    if (n <= 0) return;  // the read side sees the end and says so
    // send may take a part of the keys; the rest stays for the next turn.
    keys_.erase(0, static_cast<std::size_t>(n));
  }
}

}  // namespace doorkit::web
