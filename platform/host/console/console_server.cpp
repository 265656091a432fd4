/*
 * Shows one text screen to several socket viewers and merges their keys into one byte source. Work
 * is pulled: when no viewer holds a key, NextByte redraws, polls epoll without waiting and ticks
 * the viewers, and TakeKey then hands out one byte. After drawing, reading or sending, Rewatch
 * brings the epoll set in line with what a viewer now wants. A viewer that is gone stays listed
 * until its keys are used up, and Prune then drops it.
 */
#include "platform/host/console/console_server.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/console/console_page_event.h"
#include "platform/host/console/console_socket.h"

namespace host {

std::unique_ptr<ConsoleServer> ConsoleServer::Open(const std::string& path,
                                                   const pc::TextVideo& video,
                                                   std::function<double()> now_ms,
                                                   std::string& error) {
  int fd = ListenConsoleSocket(path, error);
  if (fd < 0) return nullptr;
  return std::make_unique<ConsoleServer>(fd, path, video, std::move(now_ms), PeerMayAttach);
}

// Takes over listen_fd, which Finish closes. The video is held by reference and must outlive the
// server, because Finish draws it once more.
ConsoleServer::ConsoleServer(int listen_fd, const std::string& path, const pc::TextVideo& video,
                             std::function<double()> now_ms, PeerCheck may_attach)
    : listen_fd_(listen_fd),
      epoll_fd_(epoll_create1(EPOLL_CLOEXEC)),
      video_(video),
      now_ms_(std::move(now_ms)),
      may_attach_(std::move(may_attach)) {
  // path_ starts zero-filled, so the copy ends in a NUL. A path that does not fit leaves it empty,
  // and RemoveSocket then does nothing.
  if (!path.empty() && path.size() < sizeof path_) {
    std::memcpy(path_, path.c_str(), path.size());
    struct stat st {};
    if (lstat(path_, &st) == 0) inode_ = st.st_ino;
  }
  WatchListener(true);
}

ConsoleServer::~ConsoleServer() {
  Finish();
}

std::size_t ConsoleServer::viewers() const {
  // The list can still hold gone viewers with unread keys, so its size would count too many.
  return std::count_if(watched_.begin(), watched_.end(),
                       [](const Watched& w) { return !w.viewer->gone(); });
}

void ConsoleServer::WatchListener(bool on) {
  if (listen_fd_ < 0 || on == listening_) return;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listen_fd_;
  epoll_ctl(epoll_fd_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listen_fd_, &ev);
  listening_ = on;
}

void ConsoleServer::Accept() {
  // The listener from ListenConsoleSocket does not block, so the loop empties the queue and leaves
  // on the EAGAIN that follows.
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: stop listening until a viewer leaves, rather than spin.
      if (errno == EMFILE || errno == ENFILE) WatchListener(false);
      return;
    }
    if (!may_attach_(fd)) {
      close(fd);  // not a byte of the screen for anyone else
      continue;
    }
    watched_.push_back({std::make_unique<ConsoleViewer>(fd, now_ms_)});
    Watched& w = watched_.back();
    if (page_reason_) w.viewer->Announce(ConsolePageStart(*page_reason_));
    w.viewer->Draw(video_);  // the whole screen
    Rewatch(w);
  }
}

void ConsoleServer::Rewatch(Watched& w) {
  if (w.viewer->gone()) return;  // closing the descriptor took it out of the set
  std::uint32_t events =
      (w.viewer->wants_read() ? EPOLLIN : 0u) | (w.viewer->wants_write() ? EPOLLOUT : 0u);
  // Saves a system call when nothing changed; a new viewer is added even if it wants no events.
  if (w.added && events == w.events) return;
  // With no events asked a viewer stays in the set: its hang-up is still reported.
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = w.viewer->fd();
  epoll_ctl(epoll_fd_, w.added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, ev.data.fd, &ev);
  w.added = true;
  w.events = events;
}

void ConsoleServer::OnEvent(int fd, std::uint32_t events) {
  if (fd == listen_fd_) {
    Accept();
    return;
  }
  for (Watched& w : watched_) {
    if (w.viewer->fd() != fd) continue;
    // A hang-up can be reported while sent keys are still unread, so it takes its own path instead
    // of the plain read.
    if (events & (EPOLLHUP | EPOLLERR)) {
      w.viewer->ReadToEnd();
    } else {
      if (events & EPOLLIN) w.viewer->ReadKeys();
      if (events & EPOLLOUT) w.viewer->Flush();
    }
    Rewatch(w);
    return;
  }
}

void ConsoleServer::Service() {
  epoll_event events[16];
  for (;;) {
    int n = epoll_wait(epoll_fd_, events, 16, 0);
    if (n < 0 && errno == EINTR) continue;
    for (int i = 0; i < n; ++i) OnEvent(events[i].data.fd, events[i].events);
    // A full batch of 16 may have left more descriptors ready. A failed wait gives -1 and ends the
    // loop as well.
    if (n < 16) break;
  }
  Prune();
}

void ConsoleServer::Prune() {
  std::size_t before = watched_.size();
  // The mid_key_ viewer stays even when gone, since TakeKey will still use that raw pointer for
  // the scan code.
  std::erase_if(watched_, [this](const Watched& w) {
    return w.viewer->gone() && !w.viewer->has_keys() && w.viewer.get() != mid_key_;
  });
  if (watched_.size() < before) {
    // Erasing shifts the indexes, so the turn starts over. A descriptor is free again too, so a
    // listener that Accept switched off can resume.
    next_ = 0;
    WatchListener(true);
  }
}

void ConsoleServer::Refresh(bool force) {
  double now = now_ms_();
  // After a drawing at 1000 ms, an unforced call at 1019 returns and one at 1020 draws.
  if (!force && now - last_refresh_ms_ < kRefreshMs) return;
  last_refresh_ms_ = now;
  for (Watched& w : watched_) {
    w.viewer->Draw(video_);
    Rewatch(w);
  }
}

void ConsoleServer::Bell() {
  for (Watched& w : watched_) {
    w.viewer->Bell();
    Rewatch(w);
  }
}

void ConsoleServer::Page(std::optional<std::string> reason) {
  // Drawn before the event is queued, so the viewers see the screen as it stood when the page
  // began or ended.
  Refresh(true);
  page_reason_ = std::move(reason);
  const std::string event = page_reason_ ? ConsolePageStart(*page_reason_) : ConsolePageEnd();
  for (Watched& w : watched_) {
    w.viewer->Announce(event);
    Rewatch(w);
  }
}

std::optional<double> ConsoleServer::TimeoutLeftMs() const {
  std::optional<double> soonest;
  for (const Watched& w : watched_)
    if (auto left = w.viewer->TimeoutLeftMs(); left && (!soonest || *left < *soonest))
      soonest = left;
  return soonest;
}

// Whole keys, one viewer after the other: an extended key's scan code comes from the
// viewer that gave its 0.
std::optional<std::uint8_t> ConsoleServer::TakeKey() {
  if (mid_key_) {
    ConsoleViewer* v = mid_key_;
    mid_key_ = nullptr;
    return v->NextKeyByte();
  }
  for (std::size_t i = 0; i < watched_.size(); ++i) {
    // With three viewers and next_ at 2 the order is 2, 0, 1. next_ may equal the list's size,
    // which the modulo wraps.
    std::size_t at = (next_ + i) % watched_.size();
    Watched& w = watched_[at];
    if (!w.viewer->has_keys()) continue;
    std::optional<std::uint8_t> b = w.viewer->NextKeyByte();
    // An empty optional does not equal 0, so only a real 0 byte ties the next call to this viewer.
    if (b == 0) mid_key_ = w.viewer.get();
    next_ = at + 1;
    Rewatch(w);  // room again: its socket is read again
    return b;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ConsoleServer::NextByte() {
  bool any = mid_key_ || std::any_of(watched_.begin(), watched_.end(),
                                     [](const Watched& w) { return w.viewer->has_keys(); });
  // Held keys go out first, with no drawing or polling in between.
  if (!any) {
    Refresh(false);
    Service();
    for (Watched& w : watched_) w.viewer->Tick();
  }
  std::optional<std::uint8_t> b = TakeKey();
  if (!mid_key_) Prune();
  return b;
}

void ConsoleServer::Finish() {
  // A second call, such as the destructor's after an explicit Finish, stops here. The epoll
  // descriptor is closed last because the final drawing still goes through Rewatch.
  if (epoll_fd_ < 0) return;
  Refresh(true);
  // The socket goes before the viewers do, so a viewer that looks again finds no door.
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
  RemoveSocket();
  watched_.clear();
  mid_key_ = nullptr;
  close(epoll_fd_);
  epoll_fd_ = -1;
}

void ConsoleServer::RemoveSocket() {
  if (!path_[0]) return;
  // Only the socket this run made: another door's, made after ours was gone, stays.
  struct stat st {};
  if (lstat(path_, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_) unlink(path_);
  path_[0] = '\0';
}

}  // namespace host
