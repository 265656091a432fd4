/*
 * Resolves a host and port, tries the resolved addresses in order until one connects, and hands
 * that socket to an FdLine as both input and output. A failure comes back as null, with the
 * resolver's or the system's reason in the error text.
 */
#include "platform/host/line/line_tcp.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {
namespace {

// One non-blocking connect, waited for at most timeout_ms. Returns the socket or -1.
int ConnectOne(const addrinfo& ai, int timeout_ms, int& err) {
  // SOCK_NONBLOCK makes connect return at once, so the wait happens in poll, where it can be
  // bounded; the socket stays non-blocking afterwards.
  int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      err = errno;
      close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, timeout_ms);
    socklen_t len = sizeof err;
    if (ready <= 0) {
      err = ready == 0 ? ETIMEDOUT : errno;
      close(fd);
      return -1;
    }
    // Writable only means the attempt has ended: a refused connection wakes poll too, and SO_ERROR
    // tells which it was.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      close(fd);
      return -1;
    }
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // keys echo at once
  return fd;
}

}  // namespace

std::unique_ptr<FdLine> ConnectTcp(const std::string& host, const std::string& port,
                                   std::vector<std::unique_ptr<LineFilter>> filters,
                                   std::string& error, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0) {
    error = "cannot resolve " + host + ": " + gai_strerror(rc);
    return nullptr;
  }
  int err = 0;
  int fd = -1;
  // Each address gets its own timeout_ms, and err keeps the reason from the last one tried.
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) fd = ConnectOne(*ai, timeout_ms, err);
  freeaddrinfo(list);
  if (fd < 0) {
    error = "cannot connect to " + host + ":" + port + ": " + strerror(err);
    return nullptr;
  }
  return std::make_unique<FdLine>(fd, fd, FdLine::Ownership::kOwned, std::move(filters));
}

}  // namespace host
