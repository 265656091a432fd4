/*
 * Serves one browser connection, first as HTTP and, after an upgrade, as a WebSocket. HttpSession
 * loops through Read, Handle and Send until the connection is not kept alive; Upgrade moves the
 * stream and its connection slot into a WsSession, which joins the hub. From then on a read is
 * kept pending for the browser's messages, while Queue and Write send the hub's messages one at a
 * time. The pending handlers hold a shared pointer to the session, so it lives as long as there is
 * work under way.
 */
#include "tools/doorkit/web/web_session.h"

#include "tools/doorkit/web/web_access.h"
#include "tools/doorkit/web/web_hub.h"
#include "tools/doorkit/web/web_token.h"

namespace doorkit::web {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

constexpr const char* kForbidden =
    "403 forbidden: this page needs the board's token. Open the address `doorkit web` "
    "printed, with its token, once in this browser.\n";
// frame-ancestors, base-uri and form-action do not fall back to default-src, so they are named
// here.
constexpr const char* kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

template <class Body>
void Harden(http::response<Body>& r) {
  r.set(http::field::cache_control, "no-store");
  r.set("Content-Security-Policy", kPolicy);
  r.set("X-Content-Type-Options", "nosniff");
  r.set("Referrer-Policy", "no-referrer");
  r.set("X-Frame-Options", "DENY");
}

http::response<http::string_body> Plain(http::status status, unsigned version, std::string body) {
  http::response<http::string_body> r{status, version};
  r.set(http::field::content_type, "text/plain; charset=utf-8");
  r.body() = std::move(body);
  Harden(r);
  return r;
}

// A token offered by a request: never empty, and the whole of the board's.
bool Holds(const std::string& offered, const std::string& token) {
  return !offered.empty() && TokensEqual(offered, token);
}

// The node number is copied into the Location header, so nothing but one to three digits gets
// through.
bool Digits(std::string_view s) {
  if (s.empty() || s.size() > 3) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, ServerContext context)
    : stream_(std::move(socket)),
      context_(context),
      slot_(std::make_unique<ConnectionSlot>(context.hub.connections())) {}

void HttpSession::Read() {
  // A parser takes one message only, so each request gets a new one. buffer_ stays, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(kMaxRequestBytes);
  parser_->body_limit(kMaxRequestBytes);
  // The deadline is not renewed before the answer is written, so it covers reading the request and
  // sending the response.
  stream_.expires_after(kRequestTimeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
}

void HttpSession::OnRead(beast::error_code ec) {
  if (ec == http::error::header_limit || ec == http::error::body_limit) {
    Response r = Plain(http::status::payload_too_large, 11, "413 the request is too large\n");
    // The rest of the request is still unread and would be taken for the next one, so the
    // connection ends here. Version 11 is HTTP/1.1, as no request was released to ask.
    r.keep_alive(false);
    return Send(std::move(r));
  }
  if (ec) {
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    return;
  }
  Handle(parser_->release());
}

void HttpSession::Handle(Request request) {
  if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
  const unsigned version = request.version();
  const bool keep = request.keep_alive();
  Response r = request.method() == http::verb::get || request.method() == http::verb::head
                   ? Page(request)
                   : Plain(http::status::method_not_allowed, version,
                           "405 only GET is served; the consoles are driven over WebSocket\n");
  if (request.method() == http::verb::head) r.body().clear();
  // A refusal also ends the connection, even if the browser asked to keep it.
  r.keep_alive(keep && r.result() != http::status::forbidden);
  Send(std::move(r));
}

// There are two ways in. "/?token=T&node=3" with the right token answers 303 to "/?node=3" and
// sets the cookie; the browser's next request then has no token in its address and is let in by
// the cookie.
HttpSession::Response HttpSession::Page(const Request& request) {
  const std::string_view target(request.target().data(), request.target().size());
  const std::size_t q = target.find('?');
  const std::string_view path = target.substr(0, q);
  const std::string_view query =
      q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
  const unsigned version = request.version();
  const std::string& token = context_.hub.token();
  const std::string offered = QueryValue(query, "token");
  if (!offered.empty()) {
    // A token in the address is judged by itself: a wrong one is refused even if the cookie is
    // good, and a right one counts only at "/".
    if (path != "/" || !Holds(offered, token))
      return Plain(http::status::forbidden, version, kForbidden);
    // The token moves into the cookie and out of the address (and the browser's history).
    const std::string node = QueryValue(query, "node");
    Response r = Plain(http::status::see_other, version, "");
    r.set(http::field::location, Digits(node) ? "/?node=" + node : "/");
    // This server speaks plain HTTP; a proxy in front reports with this header that the browser
    // came over https.
    const bool tls = request["X-Forwarded-Proto"] == "https";
    r.set(http::field::set_cookie, TokenCookie(context_.port, token, tls));
    return r;
  }
  const std::string cookie = CookieValue(
      std::string_view(request[http::field::cookie].data(), request[http::field::cookie].size()),
      CookieName(context_.port));
  if (!Holds(cookie, token)) return Plain(http::status::forbidden, version, kForbidden);
  // The path is only a key into the loaded files, not a path on disk, so "/../x" is simply not
  // found.
  auto file = context_.files.by_path.find(std::string(path));
  if (file == context_.files.by_path.end())
    return Plain(http::status::not_found, version, "404 not found\n");
  Response r{http::status::ok, version};
  r.set(http::field::content_type, file->second.type);
  r.body() = file->second.body;
  Harden(r);
  return r;
}

void HttpSession::Upgrade(Request request) {
  const std::string_view target(request.target().data(), request.target().size());
  const std::string cookie = CookieValue(
      std::string_view(request[http::field::cookie].data(), request[http::field::cookie].size()),
      CookieName(context_.port));
  const std::string_view origin(request[http::field::origin].data(),
                                request[http::field::origin].size());
  const std::string_view host(request[http::field::host].data(), request[http::field::host].size());
  // Browsers send the cookie along even when another site's page opens the WebSocket, so the
  // cookie alone does not prove that our page asks; the origin must fit too. The target must be
  // exactly "/ws", without a query.
  if (target != "/ws" || !Holds(cookie, context_.hub.token()) || !OriginAllowed(origin, host)) {
    Response r = Plain(http::status::forbidden, request.version(),
                       target != "/ws" || !Holds(cookie, context_.hub.token())
                           ? kForbidden
                           : "403 forbidden: a page of another site may not open the consoles\n");
    r.keep_alive(false);
    return Send(std::move(r));
  }
  // The request's deadline would otherwise still run on the stream and cut off the WebSocket.
  stream_.expires_never();
  // The slot moves along, so the connection stays counted once. This HttpSession must not touch
  // its stream afterwards.
  std::make_shared<WsSession>(std::move(stream_), context_.hub, std::move(slot_))
      ->Start(std::move(request));
}

void HttpSession::Send(Response response) {
  response.prepare_payload();
  // The write runs on after this returns, so the response has to live in the session.
  response_ = std::make_shared<Response>(std::move(response));
  http::async_write(
      stream_, *response_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (!ec && self->response_->keep_alive()) return self->Read();
        self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
        self->stream_.close();
      });
}

WsSession::WsSession(beast::tcp_stream stream, Hub& hub, std::unique_ptr<ConnectionSlot> slot)
    : ws_(std::move(stream)), hub_(hub), slot_(std::move(slot)) {}

void WsSession::Start(http::request<http::string_body> request) {
  ws_.read_message_max(kMaxMessageBytes);
  // No pings and no idle limit: an idle page costs no wake-ups. The handshake has a limit.
  websocket::stream_base::timeout timeout{std::chrono::seconds(10), websocket::stream_base::none(),
                                          false};
  ws_.set_option(timeout);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    // Set before Join, because Queue discards messages while open_ is false and the first list of
    // nodes would be lost.
    self->open_ = true;
    self->hub_.Join(self);
    self->Read();
  });
}

void WsSession::Read() {
  ws_.async_read(
      in_, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
}

void WsSession::OnRead(beast::error_code ec) {
  if (ec) {
    // A message too large is answered by the library with close 1009; any other end is
    // the browser's.
    open_ = false;
    // The hub may drop its reference here; the read handler's self keeps the session alive until
    // this returns.
    hub_.Leave(this);
    return;
  }
  if (!ws_.got_text()) {
    in_.consume(in_.size());
    CloseWith(static_cast<std::uint16_t>(websocket::close_code::unknown_data),
              "binary messages are not taken");
    Read();  // until the browser answers the close
    return;
  }
  const std::string message = beast::buffers_to_string(in_.data());
  in_.consume(in_.size());
  // While closing, messages are still read, since the browser's answer to the close arrives that
  // way, but they are no longer acted on.
  if (!closing_) hub_.OnMessage(*this, message);
  Read();
}

void WsSession::SendError(const std::string& why) {
  SendText("{\"type\":\"error\",\"text\":" + JsonString(why) + "}");
}

// A slow browser is cut off rather than let its queue grow without end: either the new message
// would pass the byte limit, or the write under way has taken longer than kStall. Both are tested
// only when a new message comes; there is no timer.
void WsSession::Queue(std::string bytes, bool binary) {
  if (!open_ || closing_) return;
  const auto now = std::chrono::steady_clock::now();
  if (queued_bytes_ + bytes.size() > kMaxQueuedBytes || (writing_ && now - write_started_ > kStall))
    return Drop();
  queued_bytes_ += bytes.size();
  out_.push_back(Out{std::move(bytes), binary});
  Write();
}

// A WebSocket stream allows one write at a time, which writing_ guards. Queue, CloseWith and the
// end of a write all call this, and it does nothing when there is nothing to start.
void WsSession::Write() {
  if (writing_ || !open_) return;
  if (out_.empty()) {
    if (!closing_) return;
    // The close waits until the queue is empty, so messages queued before CloseWith still go out.
    // writing_ stays true from here on, so nothing is written after it.
    writing_ = true;
    ws_.async_close(*closing_, [self = shared_from_this()](beast::error_code) {});
    return;
  }
  writing_ = true;
  write_started_ = std::chrono::steady_clock::now();
  ws_.binary(out_.front().binary);
  ws_.async_write(boost::asio::buffer(out_.front().bytes),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    self->writing_ = false;
                    if (ec) return self->Drop();
                    // The message is uncounted and removed only now, as the write was reading from
                    // it.
                    self->queued_bytes_ -= self->out_.front().bytes.size();
                    self->out_.pop_front();
                    self->Write();
                  });
}

void WsSession::CloseWith(std::uint16_t code, std::string reason) {
  // The first reason stands; later calls change nothing.
  if (closing_ || !open_) return;
  closing_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  Write();
}

// Cut off: the pending read ends with an error and the session leaves the hub.
// (What is queued stays until the session goes: a write under way still points into it.)
void WsSession::Drop() {
  open_ = false;
  beast::error_code ec;
  beast::get_lowest_layer(ws_).socket().close(ec);
}

}  // namespace doorkit::web
