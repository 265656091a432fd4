// `doorkit nodes --follow`: inotify on the directories that hold the nodes' NODE.n files.
// A directory watch sees a file written in place as well as one replaced by a rename; a
// status is read when its writer has closed the file or renamed it into place, never half
// written.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>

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
      out_ << ListLine(node.number, last_[node.number], ProbeConsole(node.console)) << "\n";
    }
    out_.flush();
  }

  // Until a signal ends the program or `stop_fd` becomes readable.
  void Run(int stop_fd) {
    for (;;) {
      std::array<pollfd, 3> fds{
          {{inotify_, POLLIN, 0}, {signals_, POLLIN, 0}, {stop_fd, POLLIN, 0}}};
      if (poll(fds.data(), stop_fd >= 0 ? 3 : 2, -1) < 0) {
        if (errno == EINTR) continue;
        throw BoardError(std::string("nodes --follow: ") + std::strerror(errno));
      }
      if (fds[1].revents) {
        signalfd_siginfo info;  // taken, so it is not delivered once unblocked
        [[maybe_unused]] ssize_t n = read(signals_, &info, sizeof info);
        return;
      }
      if (stop_fd >= 0 && fds[2].revents) return;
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
      if (now == last_[node.number]) continue;
      last_[node.number] = now;
      out_ << ChangeLine(node.number, now) << "\n";
      out_.flush();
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
};

}  // namespace

void FollowNodes(const std::vector<BoardNode>& nodes, std::ostream& out, int stop_fd) {
  Follower follower(nodes, out);
  follower.Start();
  follower.Run(stop_fd);
}

}  // namespace doorkit
