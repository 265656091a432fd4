// Who may reach `doorkit web`: where it listens, and the checks every request passes
// (the token, from the address's query or the cookie the first visit set; the
// WebSocket's Origin). Pure functions on the request's texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doorkit::web {

struct ListenAddress {
  std::string host;  // an IP address, as given (IPv6 without its brackets)
  std::uint16_t port = 0;
};

// "ADDR:PORT" or "[ADDR6]:PORT"; none (with `error`) for any other form or a port of 0.
std::optional<ListenAddress> ParseListen(std::string_view text, std::string& error);
// 127.0.0.0/8 or ::1.
bool IsLoopback(const std::string& ip);

// The value of `name` in a query string ("a=1&token=x"), undecoded; empty when absent.
std::string QueryValue(std::string_view query, std::string_view name);
// The value of the cookie `name` in a Cookie header; empty when absent.
std::string CookieValue(std::string_view header, std::string_view name);
// The cookie that keeps the token, one per port (browsers share cookies across ports).
std::string CookieName(std::uint16_t port);
// Set-Cookie for the token: HttpOnly, SameSite=Lax, Secure when the browser came over TLS.
std::string TokenCookie(std::uint16_t port, const std::string& token, bool secure);

// A WebSocket's Origin is the page's own: http:// or https:// and the Host the request
// was sent to. A missing Origin (no browser sends none on an upgrade) is refused.
bool OriginAllowed(std::string_view origin, std::string_view host);

}  // namespace doorkit::web
