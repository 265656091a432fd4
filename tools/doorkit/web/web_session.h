// One browser's connections: an HTTP request (the page's files, each checked for the
// token) and the WebSocket it upgrades to. A browser that stops reading is dropped, as
// the console drops a viewer that stops: nothing waits for it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "tools/doorkit/web/web_files.h"

namespace doorkit::web {

class Hub;

// Counts an open connection for as long as it lives.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(int& count) : count_(count) { ++count_; }
  ~ConnectionSlot() { --count_; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  int& count_;
};

struct ServerContext {
  Hub& hub;
  const WebFiles& files;
  std::uint16_t port;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  static constexpr std::size_t kMaxRequestBytes = 8 * 1024;
  static constexpr auto kRequestTimeout = std::chrono::seconds(10);

  HttpSession(boost::asio::ip::tcp::socket socket, ServerContext context);
  void Start() { Read(); }

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void Read();
  void OnRead(boost::beast::error_code ec);
  void Handle(Request request);
  void Upgrade(Request request);
  Response Page(const Request& request);
  void Send(Response response);

  boost::beast::tcp_stream stream_;
  ServerContext context_;
  std::unique_ptr<ConnectionSlot> slot_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<Response> response_;
};

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  // A message from a browser is a short command; longer ones are refused (close 1009).
  static constexpr std::size_t kMaxMessageBytes = 4096;
  // A browser that lets this much queue up, or whose writes stand still for kStallMs while
  // more comes, has stopped reading.
  static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
  static constexpr std::chrono::milliseconds kStall{3000};

  WsSession(boost::beast::tcp_stream stream, Hub& hub, std::unique_ptr<ConnectionSlot> slot);
  void Start(boost::beast::http::request<boost::beast::http::string_body> request);

  int viewing() const { return viewing_; }
  void set_viewing(int node) { viewing_ = node; }
  void SendText(std::string text) { Queue(std::move(text), false); }
  void SendBinary(std::string bytes) { Queue(std::move(bytes), true); }
  void SendError(const std::string& why);
  // Ends the session with a close frame (after what is queued).
  void CloseWith(std::uint16_t code, std::string reason);

 private:
  struct Out {
    std::string bytes;
    bool binary;
  };
  void Read();
  void OnRead(boost::beast::error_code ec);
  void Queue(std::string bytes, bool binary);
  void Write();
  void Drop();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  Hub& hub_;
  std::unique_ptr<ConnectionSlot> slot_;
  boost::beast::flat_buffer in_;
  std::deque<Out> out_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  bool open_ = false;
  std::optional<boost::beast::websocket::close_reason> closing_;
  std::chrono::steady_clock::time_point write_started_;
  int viewing_ = 0;
};

}  // namespace doorkit::web
