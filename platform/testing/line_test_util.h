// Helpers for the line backend tests: socket pairs, reading the far end with a deadline,
// pumping a line until something holds.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/pc/host_line.h"

namespace host::testing {

struct SocketPair {
  SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int door() const { return fds[0]; }
  int far() const { return fds[1]; }
  void CloseFar() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

inline void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads what arrives at `fd` until `want` bytes came or `wait_ms` passed.
inline std::string ReadFor(int fd, std::size_t want, int wait_ms = 2000) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// Pumps the line until `done` holds or `wait_ms` passed; true when it held.
inline bool PumpUntil(pc::HostLine& line, const std::function<bool()>& done, int wait_ms = 2000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    line.Pump();
    usleep(200);
  }
  return true;
}

inline std::string Drain(pc::HostLine& line, std::size_t want, int wait_ms = 2000) {
  std::string got;
  PumpUntil(
      line,
      [&] {
        while (line.ByteWaiting()) got.push_back(static_cast<char>(line.TakeByte()));
        return got.size() >= want;
      },
      wait_ms);
  return got;
}

}  // namespace host::testing
