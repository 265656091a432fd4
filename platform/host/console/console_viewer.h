// One sysop's terminal attached to the console socket, as the door sees it: the screen
// drawn for it by a renderer of its own (it attached at its own moment and takes the
// drawing at its own pace), its keys decoded as the tty's are. Nothing here waits: what
// the socket does not take now stays queued, and a viewer that lets too much queue up
// is cut off.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/screen_render.h"
#include "platform/pc/text_video.h"

namespace host {

class ConsoleViewer {
 public:
  // A viewer has stopped reading when it lets this much drawing queue up (more than the
  // largest whole screen), or when what is queued has not moved for kStallMs while
  // more comes.
  static constexpr std::size_t kMaxUnsentBytes = 128 * 1024;
  static constexpr double kStallMs = 3000;
  // What the kernel holds for it besides: small, so a stopped viewer shows soon.
  static constexpr int kSocketBufferBytes = 4 * 1024;
  // Decoded keys waiting for room in the BIOS keyboard; past this the socket is not read,
  // so a fast typist is held back instead of being dropped.
  static constexpr std::size_t kMaxHeldKeys = 64;

  ConsoleViewer(int fd, std::function<double()> now_ms);
  ~ConsoleViewer();
  ConsoleViewer(const ConsoleViewer&) = delete;
  ConsoleViewer& operator=(const ConsoleViewer&) = delete;

  int fd() const { return fd_; }
  bool gone() const { return fd_ < 0; }
  // Draws what changed since its last drawing (everything the first time).
  void Draw(const pc::TextVideo& video);
  // The terminal bell.
  void Bell() { Send("\a"); }
  // An announcement of the door's (a page event), queued as the drawing is.
  void Announce(std::string_view bytes) { Send(bytes); }
  // Writes what the socket takes now.
  void Flush();
  // Reads the keys the socket has, as far as the held keys leave room.
  void ReadKeys();
  // The far end has closed: what it sent before is still taken, then the socket closed.
  void ReadToEnd();
  void Tick() { decoder_.Tick(now_ms_()); }
  std::optional<double> TimeoutLeftMs() const { return decoder_.TimeoutLeftMs(now_ms_()); }
  std::optional<std::uint8_t> NextKeyByte() { return decoder_.Next(); }
  bool has_keys() const { return decoder_.HasOutput(); }

  bool wants_read() const { return !gone() && decoder_.pending() < kMaxHeldKeys; }
  bool wants_write() const { return !gone() && !unsent_.empty(); }
  void Close();

 private:
  void Send(std::string_view bytes);

  int fd_;
  std::function<double()> now_ms_;
  double stuck_since_ms_ = 0;  // when the queue last moved, while it is not empty
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  std::string unsent_;
  std::string frame_;
  int announced_rows_ = 0;
};

// What the viewer is told before the drawing and whenever the screen's rows change: an
// APC string, which no drawing holds and terminals ignore.
std::string ConsoleRowsAnnouncement(int rows);

}  // namespace host
