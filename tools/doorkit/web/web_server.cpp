/*
 * Runs the web server on a single thread: binds the port, starts the hub, then accepts connections
 * until a signal stops the loop. An accepted socket becomes an HttpSession that shares the hub and
 * the loaded files, or gets a fixed 503 when the hub's count is at its limit. The objects in Serve
 * are declared in the order they depend on each other, so they are destroyed in the reverse one.
 */
#include "tools/doorkit/web/web_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <csignal>
#include <memory>

#include "tools/doorkit/board_file.h"
#include "tools/doorkit/web/web_files.h"
#include "tools/doorkit/web/web_hub.h"
#include "tools/doorkit/web/web_session.h"

namespace doorkit::web {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Content-Length counts the last line with its newline, 22 bytes; change the two together.
constexpr char kBusy[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 22\r\nConnection: close\r\n\r\n503 too many browsers\n";

class Listener {
 public:
  Listener(asio::io_context& io, tcp::endpoint at, ServerContext context)
      : acceptor_(io), pause_(io), context_(context) {
    boost::system::error_code ec;
    acceptor_.open(at.protocol(), ec);
    // A restart can then bind the port while connections of the last run still linger in the
    // system. Later steps are skipped after the first error, so the exception names that one.
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(at, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
      throw BoardError("web: cannot listen on " + at.address().to_string() + ":" +
                       std::to_string(at.port()) + ": " + ec.message());
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  void Accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      // The acceptor was closed or cancelled: no further accept is started.
      if (ec == asio::error::operation_aborted) return;
      if (ec) {
        // Out of descriptors, say: a short pause instead of a spin, then on.
        pause_.expires_after(std::chrono::milliseconds(100));
        pause_.async_wait([this](boost::system::error_code) { Accept(); });
        return;
      }
      Take(std::move(socket));
      Accept();
    });
  }

 private:
  void Take(tcp::socket socket) {
    if (context_.hub.connections() >= Hub::kMaxConnections) {
      // The refused socket takes no slot and reads no request. The handler's shared pointer keeps
      // it alive until the answer is written.
      auto s = std::make_shared<tcp::socket>(std::move(socket));
      asio::async_write(*s, asio::buffer(kBusy, sizeof kBusy - 1),
                        [s](boost::system::error_code, std::size_t) {
                          boost::system::error_code ignored;
                          s->shutdown(tcp::socket::shutdown_both, ignored);
                        });
      return;
    }
    std::make_shared<HttpSession>(std::move(socket), context_)->Start();
  }

  tcp::acceptor acceptor_;
  asio::steady_timer pause_;
  ServerContext context_;
};

}  // namespace

void Serve(const ServerOptions& options, const std::function<void(std::uint16_t)>& ready) {
  const WebFiles files = LoadWebFiles();
  int connections = 0;  // before the loop: its sessions count down as it goes
  asio::io_context io(1);
  boost::system::error_code ec;
  const asio::ip::address address = asio::ip::make_address(options.listen.host, ec);
  if (ec) throw BoardError("web: " + options.listen.host + " is not an IP address");
  Hub hub(io, options.nodes, options.token_file, options.token, connections);
  // Binding comes before hub.Start, so a port already in use throws before any console is
  // connected.
  Listener listener(io, tcp::endpoint(address, options.listen.port),
                    ServerContext{hub, files, options.listen.port});
  hub.Start();
  asio::signal_set signals(io, SIGINT, SIGTERM, SIGHUP);
  signals.async_wait([&io](boost::system::error_code, int) { io.stop(); });
  // Writing to a peer that has gone then returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  listener.Accept();
  // The port already listens, so a browser that comes before io.run waits in the system's queue.
  ready(listener.port());
  io.run();
}

}  // namespace doorkit::web
