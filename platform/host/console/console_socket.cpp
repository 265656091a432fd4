/*
 * Opens both ends of the console's Unix socket and decides by user id who may be on the other end.
 * Listening goes through a fixed order: path length, directory, whatever already sits at the path,
 * then bind, chmod and listen. Connecting checks the serving side right after the connect, before
 * the descriptor is handed to the caller. Failures come back as a value, with words in `error`
 * where the function has one, and a descriptor opened on the way is closed first.
 */
#include "platform/host/console/console_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/console/console_probe.h"

namespace host {
namespace {

// Cuts a path that is too long and keeps the last byte zero as the terminator. Both callers refuse
// such a path beforehand, so a cut name is never bound or connected.
sockaddr_un Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
  return addr;
}

std::string Directory(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "console.1" gives ".", "/console.1" gives "/" and "/run/console.1" gives "/run".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Anyone who may write the directory may put a socket of their own in the door's place.
bool DirectoryIsSafe(const std::string& path, std::string& error) {
  std::string dir = Directory(path);
  struct stat st {};
  // stat follows links, so a linked directory is judged by its target's owner and mode.
  if (stat(dir.c_str(), &st) != 0) {
    error = dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = dir + " is not a directory";
  } else if (st.st_uid != geteuid() && st.st_uid != 0) {
    // Either write bit is enough to refuse: 0775 fails on the group bit, 0755 passes. The sticky
    // bit is not looked at, so 01777 fails too.
    error = dir + " belongs to another user";
  } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    error = dir +
            " is writable by other users (the socket belongs beside the board or in "
            "the user's runtime directory)";
  } else {
    return true;
  }
  return false;
}

// The path free for a new socket: nothing there, or a stale socket removed.
bool ClearPath(const std::string& path, std::string& error) {
  switch (ProbeConsoleSocket(path)) {
    case ConsoleProbe::kMissing:
      return true;
    case ConsoleProbe::kStale:
      // ENOENT means the stale socket vanished after the probe, which leaves the path just as
      // free.
      if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
      error = path + ": the stale socket cannot be removed: " + std::strerror(errno);
      return false;
    case ConsoleProbe::kAnswers:
      error = path + " is in use: another running door serves its console there";
      return false;
    case ConsoleProbe::kForeign:
      error = path + " is held by another user's socket";
      return false;
    case ConsoleProbe::kNotSocket:
      error = path + " exists and is not a socket";
      return false;
    case ConsoleProbe::kDenied:
      error = path + ": permission denied";
      return false;
    case ConsoleProbe::kError:
      break;
  }
  error = path + " cannot be used";
  return false;
}

}  // namespace

int ListenConsoleSocket(const std::string& path, std::string& error) {
  // The path needs room for its NUL, so one that exactly fills sun_path is refused as well.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    error = path + " is too long for a socket path";
    return -1;
  }
  if (!DirectoryIsSafe(path, error) || !ClearPath(path, error)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  // Until the chmod the socket has the umask's mode; the peer check covers that moment.
  sockaddr_un addr = Address(path);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(fd, 16) != 0) {
    // The error text is built before close, which may change errno.
    error = path + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

std::string CheckConsoleServer(int fd, const std::string& path, uid_t* served_by) {
  const uid_t me = geteuid();
  // On the connecting side SO_PEERCRED gives the user who called listen, not the user who owns the
  // file, so the file's owner is looked up separately.
  std::optional<uid_t> server = PeerUid(fd);
  struct stat st {};
  const bool have_file = lstat(path.c_str(), &st) == 0;
  // Names the user who is not us, if there is one: the listener first, then the file's owner. With
  // us as 1000, a listener of 1000 and a file of 1001, it reports 1001.
  const uid_t found = server && *server != me ? *server : have_file ? st.st_uid : me;
  if (served_by) *served_by = found;
  // Comes before the root exception, so even root is refused when either user is unknown.
  if (!server || !have_file) return "console at " + path + " cannot be checked: no door's user";
  if (me == 0 || (*server == me && st.st_uid == me)) return "";
  return "console at " + path + " is served by uid " + std::to_string(found) +
         ", not by a door of yours";
}

int ConnectConsoleSocket(const std::string& path, std::string& error, bool wait, uid_t* served_by) {
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    error = path + " is too long for a socket path";
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_un addr = Address(path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Saved because close may overwrite errno before the cases below read it.
    int err = errno;
    close(fd);
    if (err == ENOENT)
      error = path + ": no console there (is the door running, with DOORKIT_CONSOLE set?)";
    else if (err == ECONNREFUSED)
      error = path + ": no door answers (the socket of a run that has ended)";
    else
      error = path + ": " + std::strerror(err);
    return -1;
  }
  // An empty result also clears whatever text the caller's `error` held before.
  error = CheckConsoleServer(fd, path, served_by);
  if (!error.empty()) {
    close(fd);
    return -1;
  }
  return fd;
}

std::optional<uid_t> PeerUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // An answer of another length is treated as no answer, so a half-filled ucred is not read.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

bool PeerMayAttach(int fd) {
  std::optional<uid_t> uid = PeerUid(fd);
  // An unknown user counts as a refusal.
  return uid && (*uid == 0 || *uid == geteuid());
}

}  // namespace host
