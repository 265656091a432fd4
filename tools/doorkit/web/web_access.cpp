/*
 * Reads and compares the request texts and the listen address that decide who may reach the web
 * server. Query and cookie lookups share one scanner of NAME=VALUE items and differ just in the
 * separator they pass. The cookie's name is built from the port by CookieName, which TokenCookie
 * uses too, so a lookup by that name finds what was set. Nothing here keeps state, so the calls
 * need no order.
 */
#include "tools/doorkit/web/web_access.h"

#include <arpa/inet.h>

#include <charconv>

namespace doorkit::web {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The value of `name` in a list of NAME=VALUE items split by `sep`.
std::string ItemValue(std::string_view list, char sep, std::string_view name) {
  // Each turn cuts one item off the front. Without a further separator `end` is npos: substr takes
  // the rest and the list becomes empty, which ends the loop.
  while (!list.empty()) {
    std::size_t end = list.find(sep);
    std::string_view item = Trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    std::size_t eq = item.find('=');
    // The whole text before the first '=' must match, so "mytoken=abc" gives nothing for "token".
    // The first match wins, and a later '=' stays in the value.
    if (eq != std::string_view::npos && item.substr(0, eq) == name)
      return std::string(item.substr(eq + 1));
  }
  return {};
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<ListenAddress> ParseListen(std::string_view text, std::string& error) {
  ListenAddress a;
  // The last colon splits, so those inside an IPv6 address stay with the host: "[::1]:8023" gives
  // "[::1]" and "8023".
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    error = "--listen takes ADDR:PORT";
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first character that is no digit, so "80x" is caught by `end` and an
  // overflow by `ec`. The range is checked before the value is narrowed to 16 bits.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 ||
      value > 65535) {
    error = "--listen: the port must be a number from 1 to 65535";
    return std::nullopt;
  }
  a.host = std::string(host);
  in_addr v4;
  in6_addr v6;
  // inet_pton takes numeric addresses and looks no name up, so "localhost" and an empty host are
  // refused.
  if (inet_pton(AF_INET, a.host.c_str(), &v4) != 1 &&
      inet_pton(AF_INET6, a.host.c_str(), &v6) != 1) {
    error = "--listen: " + a.host + " is not an IP address";
    return std::nullopt;
  }
  a.port = static_cast<std::uint16_t>(value);
  return a;
}

bool IsLoopback(const std::string& ip) {
  in_addr v4;
  if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6;
  return inet_pton(AF_INET6, ip.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string QueryValue(std::string_view query, std::string_view name) {
  return ItemValue(query, '&', name);
}

std::string CookieValue(std::string_view header, std::string_view name) {
  return ItemValue(header, ';', name);
}

std::string CookieName(std::uint16_t port) {
  return "doorkit_web_" + std::to_string(port);
}

std::string TokenCookie(std::uint16_t port, const std::string& token, bool secure) {
  std::string c = CookieName(port) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax";
  if (secure) c += "; Secure";
  return c;
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.size() == scheme.size() + host.size() &&
        AsciiEqualNoCase(origin.substr(0, scheme.size()), scheme) &&
        AsciiEqualNoCase(origin.substr(scheme.size()), host))
      return true;
  }
  return false;
}

}  // namespace doorkit::web
