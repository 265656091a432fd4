#include "wall_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace wall {
namespace {

// Tabs and line ends would break the file's layout; no control byte belongs on a wall.
std::string WithoutControls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
  return out;
}

std::string Error(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// An exclusive lock on `path`.lock for the life of the object; the lock file itself is
// never replaced, so every node locks the same file.
class WallLock {
 public:
  explicit WallLock(const std::string& path)
      : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) {
      error_ = Error(path + ".lock");
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = Error("lock " + path + ".lock");
        return;
      }
    }
  }
  ~WallLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WallLock(const WallLock&) = delete;
  WallLock& operator=(const WallLock&) = delete;
  const std::string& error() const { return error_; }

 private:
  int fd_;
  std::string error_;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The new content in a file of its own beside the wall, on the disk, then renamed over it.
std::string ReplaceWhole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error(temp);
  std::string error;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = Error(temp);
  if (::close(fd) != 0 && error.empty()) error = Error(temp);
  if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = Error(path);
  if (!error.empty()) ::unlink(temp.c_str());
  return error;
}

// Reads the wall into `lines`; a missing file is an empty wall. Answers what went wrong
// when the file is there but cannot be read, so an addition never replaces a wall it
// could not see.
std::string LoadWall(const std::string& path, std::vector<WallLine>& lines) {
  lines.clear();
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno == ENOENT ? "" : Error(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
      lines.push_back({"", line});
    else
      lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return in.bad() ? Error(path) : "";
}

}  // namespace

std::vector<WallLine> ReadWall(const std::string& path) {
  std::vector<WallLine> lines;
  LoadWall(path, lines);
  return lines;
}

std::string AddToWall(const std::string& path, const WallLine& line) {
  WallLock lock(path);
  if (!lock.error().empty()) return lock.error();
  std::vector<WallLine> lines;
  if (std::string error = LoadWall(path, lines); !error.empty()) return error;
  lines.push_back({WithoutControls(line.name), WithoutControls(line.text)});
  const std::size_t first = lines.size() > kKeptLines ? lines.size() - kKeptLines : 0;
  std::ostringstream content;
  for (std::size_t i = first; i < lines.size(); ++i)
    content << lines[i].name << '\t' << lines[i].text << '\n';
  return ReplaceWhole(path, content.str());
}

}  // namespace wall
