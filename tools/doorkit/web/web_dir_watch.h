// inotify on a few directories, read through the server's event loop: each event names the
// directory and the entry, so NODE.n files, console sockets and the token file are all
// watched with no polling and no timer.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace doorkit::web {

class DirWatch {
 public:
  // `changed(dir, name)`: an entry of a watched directory was written, made, renamed or
  // removed (name empty when the directory itself went).
  using Changed = std::function<void(const std::string& dir, const std::string& name)>;

  DirWatch(boost::asio::io_context& io, Changed changed);
  // Adds a directory (once); throws BoardError when it cannot be watched.
  void Add(const std::string& dir);
  void Start();

 private:
  void Wait();
  void ReadEvents();

  boost::asio::posix::stream_descriptor fd_;
  Changed changed_;
  std::map<int, std::string> dirs_;
};

}  // namespace doorkit::web
