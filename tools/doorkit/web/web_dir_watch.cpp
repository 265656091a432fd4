/*
 * Turns inotify events into calls of `changed_` with a directory and an entry name. One descriptor
 * carries all the watches, and `dirs_` leads from the watch number in an event back to the path
 * given to Add. Wait arms a single wake, reads what is queued and arms the next. Events that come
 * between Add and Start stay queued in the kernel until the loop reads them.
 */
#include "tools/doorkit/web/web_dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/doorkit/board_file.h"

namespace doorkit::web {
namespace {

// IN_CLOSE_WRITE reports a file when its writer closes it, not at each write. IN_ONLYDIR makes Add
// fail on a path that is no directory.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM |
                                  IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

int NewInotify() {
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) throw BoardError(std::string("web: inotify: ") + std::strerror(errno));
  return fd;
}

}  // namespace

DirWatch::DirWatch(boost::asio::io_context& io, Changed changed)
    : fd_(io, NewInotify()), changed_(std::move(changed)) {}

void DirWatch::Add(const std::string& dir) {
  if (dir.empty()) return;
  for (const auto& [wd, d] : dirs_)
    if (d == dir) return;
  int wd = inotify_add_watch(fd_.native_handle(), dir.c_str(), kEvents);
  if (wd < 0) throw BoardError("web: " + dir + ": " + std::strerror(errno));
  dirs_[wd] = dir;
}

void DirWatch::Start() {
  Wait();
}

void DirWatch::Wait() {
  fd_.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                 [this](const boost::system::error_code& ec) {
                   if (ec) return;
                   ReadEvents();
                   Wait();
                 });
}

void DirWatch::ReadEvents() {
  alignas(inotify_event) char buffer[16 * 1024];
  ssize_t n;
  // The descriptor is non-blocking, so read fails once the queue is empty and ends the loop; a
  // blocking one would hold up the whole event loop.
  while ((n = read(fd_.native_handle(), buffer, sizeof buffer)) > 0) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      auto dir = dirs_.find(event->wd);
      if (dir != dirs_.end()) changed_(dir->second, event->len ? event->name : "");
      // Records vary in length: `len` counts the name with its padding and is 0 when the event has
      // no name.
      p += sizeof(inotify_event) + event->len;
    }
  }
}

}  // namespace doorkit::web
