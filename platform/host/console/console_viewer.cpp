/*
 * Queues drawing and announcements for one attached socket and decodes the keys that come back.
 * Draw renders into frame_ and hands it to Send, which appends to unsent_ and calls Flush to write
 * until the socket would block. Failures end in Close, which sets fd_ to -1; from then on drawing,
 * sending and reading do nothing.
 */
#include "platform/host/console/console_viewer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host {

std::string ConsoleRowsAnnouncement(int rows) {
  return "\x1b_doorkit-console rows=" + std::to_string(rows) + "\x1b\\";
}

ConsoleViewer::ConsoleViewer(int fd, std::function<double()> now_ms)
    : fd_(fd), now_ms_(std::move(now_ms)) {
  int size = kSocketBufferBytes;
  setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  // The viewer's terminal is at least 80 columns by the screen's rows (the tool sees to
  // that), so every cell is drawn.
  renderer_.SetTerminalSize(pc::TextVideo::kColumns, pc::TextVideo::kMaxRows);
}

ConsoleViewer::~ConsoleViewer() {
  Close();
}

void ConsoleViewer::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unsent_.clear();
}

void ConsoleViewer::Draw(const pc::TextVideo& video) {
  if (gone()) return;
  frame_.clear();
  // The rows go ahead of the frame drawn for them. announced_rows_ is 0 before the first drawing,
  // so kEnterModes goes out with that one.
  if (video.rows() != announced_rows_) {
    frame_ = ConsoleRowsAnnouncement(video.rows());
    if (announced_rows_ == 0) frame_ += ScreenRenderer::kEnterModes;
    announced_rows_ = video.rows();
  }
  renderer_.Render(video, frame_);
  if (!frame_.empty()) Send(frame_);
}

void ConsoleViewer::Send(std::string_view bytes) {
  if (gone()) return;
  bool stalled = !unsent_.empty() && now_ms_() - stuck_since_ms_ > kStallMs;
  // The whole chunk must fit: with 130000 bytes queued, 2000 more pass the limit of 131072 and
  // close the viewer.
  if (stalled || unsent_.size() + bytes.size() > kMaxUnsentBytes) {
    Close();  // it stopped reading: waiting for it would slow the door
    return;
  }
  if (unsent_.empty()) stuck_since_ms_ = now_ms_();
  unsent_.append(bytes);
  Flush();
}

void ConsoleViewer::Flush() {
  while (!gone() && !unsent_.empty()) {
    ssize_t n = send(fd_, unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Close();
      return;
    }
    unsent_.erase(0, static_cast<std::size_t>(n));
    stuck_since_ms_ = now_ms_();
  }
}

void ConsoleViewer::ReadKeys() {
  char buf[kMaxHeldKeys];
  while (wants_read()) {
    // Asks for the free room alone: 60 pending keys leave 4 bytes. wants_read() keeps this above
    // 0, so a result of 0 means the far end closed.
    ssize_t n = recv(fd_, buf, kMaxHeldKeys - decoder_.pending(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Close();  // the keys already decoded still reach the keyboard
      return;
    }
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms_());
  }
}

void ConsoleViewer::ReadToEnd() {
  char buf[256];
  while (!gone()) {
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms_());
  }
  Close();
}

}  // namespace host
