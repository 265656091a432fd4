// DOORKIT_CONSOLE: the node's local console served on a Unix socket to any number of
// sysop terminals at once, beside whatever DOORKIT_LOCAL is. Each viewer gets the whole
// screen when it attaches and the changed cells after, drawn as the tty screen is drawn,
// and a bell at each tone; the keys of all of them go into the BIOS keyboard as local
// keys. One epoll descriptor holds the listening socket and every viewer, so the idle
// wait watches all of them through one entry: a viewer whose keys are held back, or
// that has nothing queued, is not watched for that.
//
// What a viewer receives: ConsoleRowsAnnouncement (the screen's rows) before anything
// else and again when the rows change, then the terminal drawing itself, and BEL for a
// tone; the page's start and end as console_page_event.h says (a viewer that attaches
// while a page runs gets its start before the rows). What it sends: its terminal's key
// bytes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/console/console_viewer.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/text_video.h"

namespace host {

class ConsoleServer : public pc::KeySource {
 public:
  // Changes are drawn at most this often while the door only polls, as on the tty.
  static constexpr double kRefreshMs = 20;
  // Whether the peer on a new connection may see the console.
  using PeerCheck = std::function<bool(int fd)>;

  // Listens at `path` (see ListenConsoleSocket); none with `error` set.
  static std::unique_ptr<ConsoleServer> Open(const std::string& path, const pc::TextVideo& video,
                                             std::function<double()> now_ms, std::string& error);
  // Serves on a listening socket; `path`, when not empty, is removed at the end.
  ConsoleServer(int listen_fd, const std::string& path, const pc::TextVideo& video,
                std::function<double()> now_ms, PeerCheck may_attach);
  ~ConsoleServer() override;
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // The descriptor the idle wait watches: readable when a socket needs a look.
  int poll_fd() const { return epoll_fd_; }
  // Takes what the sockets have now: new viewers, keys, room to send.
  void Service();
  // Draws what changed on every viewer; `force` ignores kRefreshMs.
  void Refresh(bool force);
  void Bell();
  // A page starts (`reason` as typed, code page 437) or, with none, the paging stops: the
  // screen so far drawn on every viewer, then the event.
  void Page(std::optional<std::string> reason);
  // Milliseconds until a viewer's lone ESC becomes the ESC key.
  std::optional<double> TimeoutLeftMs() const;
  std::optional<std::uint8_t> NextByte() override;

  // The last drawing, every viewer let go, the socket removed.
  void Finish();
  // The socket removed, without allocation, for signal handlers.
  void RemoveSocket();

  std::size_t viewers() const;

 private:
  struct Watched {
    std::unique_ptr<ConsoleViewer> viewer;
    std::uint32_t events = 0;
    bool added = false;  // in the epoll set
  };
  void Accept();
  void OnEvent(int fd, std::uint32_t events);
  void Rewatch(Watched& w);
  void WatchListener(bool on);
  void Prune();
  std::optional<std::uint8_t> TakeKey();

  int listen_fd_;
  int epoll_fd_;
  const pc::TextVideo& video_;
  std::function<double()> now_ms_;
  PeerCheck may_attach_;
  char path_[128] = {};
  ino_t inode_ = 0;
  bool listening_ = false;
  std::vector<Watched> watched_;
  std::size_t next_ = 0;              // the viewer whose key goes first next time
  ConsoleViewer* mid_key_ = nullptr;  // gave the 0 of an extended key, its scan is next
  double last_refresh_ms_ = -1e9;
  std::optional<std::string> page_reason_;  // while a page runs
};

}  // namespace host
