// `doorkit nodes --follow`: inotify on the directories that hold the nodes' NODE.n files.
// A directory watch sees a file written in place as well as one replaced by a rename; a
// status is read when its writer has closed the file or renamed it into place, never half
// written. Each node's live console is kept as a viewer, for its page events alone.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "kit/core/node_status.h"
#include "platform/host/console/console_socket.h"
#include "platform/host/console/console_stream.h"
#include "tools/doorkit/board_file.h"
#include "tools/doorkit/nodes.h"

namespace doorkit {
namespace {

constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

class Follower {
 public:
  Follower(const std::vector<BoardNode>& nodes, std::ostream& out) : nodes_(nodes), out_(out) {}
  ~Follower() {
    for (auto& [number, watch] : consoles_)
      if (watch.fd >= 0) close(watch.fd);
    if (inotify_ >= 0) close(inotify_);
    if (signals_ >= 0) close(signals_);
    if (blocked_) pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

  void Start() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &old_mask_);
    blocked_ = true;
    signals_ = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (signals_ < 0 || inotify_ < 0)
      throw BoardError(std::string("nodes --follow: ") + std::strerror(errno));
    for (const BoardNode& node : nodes_) Watch(node);
    // Watches first, then the states: no change falls between the two.
    for (const BoardNode& node : nodes_) {
      files_[node.number] = node.node_file;
      last_[node.number] = ReadNodeState(node.node_file);
      const ConsoleState console = ProbeConsole(node.console);
      ConsoleWatch& watch = consoles_[node.number];
      if (console == ConsoleState::kLive) watch.page = ReadConsolePage(node.console);
      out_ << ListLine(node.number, last_[node.number], console, watch.page) << "\n";
      Connect(node);
    }
    out_.flush();
  }

  // Until a signal ends the program or `stop_fd` becomes readable.
  void Run(int stop_fd) {
    for (;;) {
      std::vector<pollfd> fds{{inotify_, POLLIN, 0}, {signals_, POLLIN, 0}, {stop_fd, POLLIN, 0}};
      std::vector<int> watched;  // the node of each console descriptor after the three
      for (auto& [number, watch] : consoles_) {
        if (watch.fd < 0) continue;
        fds.push_back({watch.fd, POLLIN, 0});
        watched.push_back(number);
      }
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw BoardError(std::string("nodes --follow: ") + std::strerror(errno));
      }
      if (fds[1].revents) {
        signalfd_siginfo info;  // taken, so it is not delivered once unblocked
        [[maybe_unused]] ssize_t n = read(signals_, &info, sizeof info);
        return;
      }
      if (stop_fd >= 0 && fds[2].revents) return;
      // The consoles first: a door tells its page's end there before it writes NODE.n.
      for (std::size_t i = 0; i < watched.size(); ++i)
        if (fds[3 + i].revents) FromConsole(watched[i]);
      if (fds[0].revents) ReadEvents();
    }
  }

 private:
  void Watch(const BoardNode& node) {
    if (node.node_dir.empty()) return;
    for (const auto& [wd, dir] : dirs_)
      if (dir == node.node_dir) return;
    int wd = inotify_add_watch(inotify_, node.node_dir.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0) {
      throw BoardError("nodes --follow: " + node.node_dir + ": " + std::strerror(errno));
    }
    dirs_[wd] = node.node_dir;
  }

  struct ConsoleWatch {
    int fd = -1;
    host::ConsoleStream stream;
    ConsolePage page;
  };

  // A console that answers now is watched from now on; one that does not is tried again
  // when the node's status changes (its next door opens it before it writes NODE.n).
  void Connect(const BoardNode& node) {
    ConsoleWatch& watch = consoles_[node.number];
    if (watch.fd >= 0 || node.console.empty()) return;
    std::string error;
    watch.fd = host::ConnectConsoleSocket(node.console, error, false);
    watch.stream = host::ConsoleStream();
  }

  void Tell(int number, const ConsolePage& page) {
    ConsoleWatch& watch = consoles_[number];
    if (page == watch.page) return;
    watch.page = page;
    Say(number, ChangeLine(number, last_[number], page));
  }

  // A change that reads as the last line said of the node (a NODE.n rewritten with the
  // same words, a page's end told after the status that ended it) is not said again.
  void Say(int number, const std::string& line) {
    if (said_[number] == line) return;
    said_[number] = line;
    out_ << line << "\n";
    out_.flush();
  }

  // Only the page events count; the drawing is read and dropped, so the door never finds
  // this viewer stopped.
  void FromConsole(int number) {
    ConsoleWatch& watch = consoles_[number];
    char buffer[16 * 1024];
    ssize_t n = recv(watch.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      close(watch.fd);
      watch.fd = -1;
      Tell(number, std::nullopt);  // the door has ended: no page runs there
      return;
    }
    std::string drawing;
    for (std::string_view in(buffer, static_cast<std::size_t>(n)); !in.empty();) {
      in.remove_prefix(watch.stream.Feed(in, drawing));
      drawing.clear();
      if (auto e = watch.stream.TakePageEvent())
        Tell(number, e->paging ? ConsolePage(e->reason) : std::nullopt);
    }
  }

  void ReadEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    ssize_t n;
    while ((n = read(inotify_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        Changed(event->wd, event->len ? std::string_view(event->name) : std::string_view());
        p += sizeof(inotify_event) + event->len;
      }
    }
  }

  // An event in a watched directory: each node whose NODE.n it may concern is read again.
  void Changed(int wd, std::string_view name) {
    auto dir = dirs_.find(wd);
    if (dir == dirs_.end()) return;
    for (const BoardNode& node : nodes_) {
      if (node.node_dir != dir->second) continue;
      if (!name.empty() && !SameName(name, "NODE." + std::to_string(node.number))) continue;
      // The name as it is on disk: a board may write it in another case, as DOS allows.
      if (!name.empty()) files_[node.number] = dir->second + "/" + std::string(name);
      NodeState now = ReadNodeState(files_[node.number]);
      Connect(node);
      if (now == last_[node.number]) continue;
      last_[node.number] = now;
      // Out of the pager, no page runs, whatever of the console's is still to be read.
      if (now.kind != NodeState::Kind::kStatus || now.code != kit::NodeStatus::kPagingSysop)
        consoles_[node.number].page.reset();
      Say(node.number, ChangeLine(node.number, now, consoles_[node.number].page));
    }
  }

  const std::vector<BoardNode>& nodes_;
  std::ostream& out_;
  int inotify_ = -1;
  int signals_ = -1;
  sigset_t old_mask_{};
  bool blocked_ = false;
  std::map<int, std::string> dirs_;
  std::map<int, std::string> files_;  // where each NODE.n was last seen
  std::map<int, NodeState> last_;
  std::map<int, ConsoleWatch> consoles_;
  std::map<int, std::string> said_;  // the last change line of each node
};

}  // namespace

void FollowNodes(const std::vector<BoardNode>& nodes, std::ostream& out, int stop_fd) {
  Follower follower(nodes, out);
  follower.Start();
  follower.Run(stop_fd);
}

}  // namespace doorkit
