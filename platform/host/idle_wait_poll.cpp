#include "platform/host/idle_wait_poll.h"

#include <poll.h>

#include <cmath>

namespace host {

bool PollWaiter::WaitForInput(int max_ms) {
  if (before_) before_();
  if (ready_now_ && ready_now_()) return true;

  std::vector<int> lines = lines_ ? lines_() : std::vector<int>{};
  if (lines != last_lines_) {  // a new set of lines: every descriptor gets a new chance
    hung_.clear();
    last_lines_ = lines;
  }
  double timeout_ms = max_ms;
  std::vector<pollfd> fds;
  std::vector<const Input*> owners;
  for (const Input& in : inputs_) {
    if (in.due_in_ms)
      if (auto due = in.due_in_ms()) timeout_ms = std::min(timeout_ms, *due);
    if (in.fd < 0 || hung_.count(in.fd)) continue;
    fds.push_back({in.fd, POLLIN, 0});
    owners.push_back(&in);
  }
  for (int fd : lines) {
    if (fd < 0 || hung_.count(fd)) continue;
    fds.push_back({fd, POLLIN, 0});
    owners.push_back(nullptr);
  }

  int n = poll(fds.data(), fds.size(), static_cast<int>(std::ceil(std::max(0.0, timeout_ms))));
  if (n < 0) return true;  // a signal: its pipe says which, the door looks again at once
  for (std::size_t i = 0; i < fds.size(); ++i) {
    short ev = fds[i].revents;
    if (!ev) continue;
    if ((ev & POLLIN) && owners[i] && owners[i]->on_readable) owners[i]->on_readable();
    if (ev & (POLLHUP | POLLERR | POLLNVAL)) hung_.insert(fds[i].fd);
  }
  return n > 0;
}

}  // namespace host
