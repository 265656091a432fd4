#include "platform/host/machine/idle_wait_poll.h"

#include <algorithm>
#include <cmath>

namespace host {

void PollWaiter::Add(int fd, short events, Watch watch) {
  if (fd < 0 || hung_.count(fd)) return;
  fds_.push_back({fd, events, 0});
  watches_.push_back(watch);
}

void PollWaiter::AddHostLines(double& timeout_ms) {
  if (!host_lines_) return;
  for (pc::HostLine* line : host_lines_()) {
    const std::size_t before = fds_.size();
    Add(line->PollDescriptor(), POLLIN, {nullptr, line});
    if (fds_.size() > before) watched_.push_back(line);
    // Held output moves on when the caller takes some: the next pass writes it.
    Add(line->HeldOutputDescriptor(), POLLOUT, {});
    double look_ms = line->LookDueInMs();
    if (look_ms >= 0) timeout_ms = std::min(timeout_ms, look_ms);
  }
}

bool PollWaiter::WaitForInput(int max_ms) {
  if (before_) before_();
  if (ready_now_ && ready_now_()) return true;

  std::vector<int> lines = lines_ ? lines_() : std::vector<int>{};
  if (host_lines_) {
    for (pc::HostLine* line : host_lines_()) lines.push_back(line->PollDescriptor());
  }
  if (lines != last_lines_) {  // a new set of lines: every descriptor gets a new chance
    hung_.clear();
    last_lines_ = lines;
  }
  double timeout_ms = max_ms;
  fds_.clear();
  watches_.clear();
  watched_.clear();
  for (const Input& in : inputs_) {
    if (in.due_in_ms)
      if (auto due = in.due_in_ms()) timeout_ms = std::min(timeout_ms, *due);
    Add(in.fd, POLLIN, {&in, nullptr});
  }
  if (lines_) {
    for (int fd : lines_()) Add(fd, POLLIN, {});
  }
  AddHostLines(timeout_ms);

  for (pc::HostLine* line : watched_) line->WatchBegins();
  int n = poll(fds_.data(), fds_.size(), static_cast<int>(std::ceil(std::max(0.0, timeout_ms))));
  for (pc::HostLine* line : watched_) line->WatchEnds();
  if (n < 0) return true;  // a signal: its pipe says which, the door looks again at once
  for (std::size_t i = 0; i < fds_.size(); ++i) {
    short ev = fds_[i].revents;
    const Watch& w = watches_[i];
    if (!ev) {
      if (w.input) {
        if (const auto& quiet = on_quiet_[w.input - inputs_.data()]) quiet();
      }
      continue;
    }
    if ((ev & POLLIN) && w.input && w.input->on_readable) w.input->on_readable();
    if (w.line) w.line->NoteReadable();  // data, an end of file or an error: a read tells
    if (ev & (POLLHUP | POLLERR | POLLNVAL)) hung_.insert(fds_[i].fd);
  }
  return n > 0;
}

}  // namespace host
