/*
 * Finds out what is at a socket path by looking at the file first and then trying to connect. The
 * outcome of the connect, together with who owns the file or serves the other end, picks the
 * answer; the connection is closed again at once.
 */
#include "platform/host/console/console_probe.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/console/console_socket.h"

namespace host {

ConsoleProbe ProbeConsoleSocket(const std::string& path, uid_t* served_by) {
  // Does not follow a symbolic link, so a link to a socket counts as no socket.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT   ? ConsoleProbe::kMissing
           : errno == EACCES ? ConsoleProbe::kDenied
                             : ConsoleProbe::kError;
  if (!S_ISSOCK(st.st_mode)) return ConsoleProbe::kNotSocket;
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return ConsoleProbe::kError;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  // Non-blocking, so a full backlog comes back as EAGAIN instead of holding up the caller.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ConsoleProbe::kError;
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Saved now because the calls below may change errno.
  int err = rc == 0 ? 0 : errno;
  // The listening end's user, and the file's owner: another user's door is not ours.
  const bool foreign = rc == 0 ? !CheckConsoleServer(fd, path, served_by).empty()
                               : st.st_uid != geteuid() && geteuid() != 0;
  close(fd);
  // A full backlog (EAGAIN) still means somebody listens.
  if ((rc == 0 || err == EAGAIN) && foreign) return ConsoleProbe::kForeign;
  if (rc == 0 || err == EAGAIN) return ConsoleProbe::kAnswers;
  // Another user's stale socket is theirs to remove.
  if (err == ECONNREFUSED && st.st_uid != geteuid() && geteuid() != 0)
    return ConsoleProbe::kForeign;
  if (err == ECONNREFUSED) return ConsoleProbe::kStale;
  if (err == EACCES || err == EPERM) return ConsoleProbe::kDenied;
  // The file was there a moment ago and has gone since.
  if (err == ENOENT) return ConsoleProbe::kMissing;
  return ConsoleProbe::kError;
}

}  // namespace host
