// `doorkit web`'s one connection to a node's console socket, as `doorkit attach` makes it
// (the door behind it must be this user's or root's): the drawing passed on to the
// browsers that watch the node, the screen's rows and the page's start and end taken out
// of it, the sysop's keys sent in. Reconnecting brings a whole new drawing of the screen, which is
// how a browser that opens the node late gets all of it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <optional>
#include <string>

#include "platform/host/console/console_stream.h"

namespace doorkit::web {

class NodeConsole {
 public:
  // Keys waiting for the socket past this are refused: the door is not taking them.
  static constexpr std::size_t kMaxUnsentKeys = 4096;

  struct Events {
    std::function<void(std::string_view drawing)> drawing;
    std::function<void(int rows)> rows;
    std::function<void()> state;  // live() or paging() changed
  };

  NodeConsole(boost::asio::io_context& io, std::string path, Events events);
  ~NodeConsole();

  const std::string& path() const { return path_; }
  bool live() const { return fd_.is_open(); }
  bool refused() const { return refused_; }
  int rows() const { return stream_.rows(); }
  // Whether the door tells of a page running now, and its reason (UTF-8).
  bool paging() const { return live() && stream_.paging(); }
  const std::string& reason() const { return reason_; }

  // Connects when not connected; a socket just made may not listen yet, so a refused
  // connection is tried a few more times, briefly.
  void Connect();
  // A fresh connection, so the door draws the whole screen again: `restart` is called just
  // before it (the browsers start over). At most one every kRedrawGap: a browser that asks
  // more often is answered by the one to come.
  static constexpr std::chrono::milliseconds kRedrawGap{250};
  void Redraw(std::function<void()> restart);
  // Empty when the keys went (or wait for the socket); else why not.
  std::string SendKeys(std::string_view keys);

 private:
  bool TryConnect();
  void Disconnect();
  void WaitRead();
  void OnReadable();
  void Flush();
  void RetrySoon();
  void Reconnect();

  std::string path_;
  Events events_;
  boost::asio::posix::stream_descriptor fd_;
  boost::asio::steady_timer retry_;
  boost::asio::steady_timer redraw_;
  bool redraw_pending_ = false;
  std::chrono::steady_clock::time_point last_redraw_{};
  std::function<void()> restart_;
  int retries_left_ = 0;
  bool refused_ = false;
  bool writing_ = false;
  host::ConsoleStream stream_;
  std::string reason_;
  std::string keys_;
};

}  // namespace doorkit::web
