// The console's Unix socket: made for the door's own user alone, and the peer's user
// read from the kernel (SO_PEERCRED) so nobody else gets a byte of the screen.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host {

// Listens at `path`: its directory must exist, belong to this user or root and be
// writable by nobody else, group or others, sticky or not (in a shared directory such as
// /tmp anyone could take the path first); a stale socket of this user's ended run is
// replaced; a socket a running door answers on, or another user's file, is left alone. The socket
// is made mode 0600. -1 with `error` set when the path cannot be had.
int ListenConsoleSocket(const std::string& path, std::string& error);

// A connection to the console at `path`, made only when a door of this user serves it
// (CheckConsoleServer); -1 with `error` in words for the sysop. With `wait` false the
// socket does not block, nor does the connect: a door whose queue of new viewers is full
// gives -1 at once. `served_by`, when given, is set to the serving door's user.
int ConnectConsoleSocket(const std::string& path, std::string& error, bool wait = true,
                         uid_t* served_by = nullptr);

// Whether the console connected on `fd` at `path` is a door of this process's user: the
// listening end's user (SO_PEERCRED) and the socket file's owner must both be this user,
// so another user who listens first at the path gets no key and shows no byte. Root
// accepts any user's door. Empty when it may be used, else the words for the sysop:
// "console at PATH is served by uid N, not by a door of yours". `served_by` is set to the
// user found.
std::string CheckConsoleServer(int fd, const std::string& path, uid_t* served_by = nullptr);

// The user on the far side of a connected Unix socket.
std::optional<uid_t> PeerUid(int fd);
// Root or this process's own user.
bool PeerMayAttach(int fd);

}  // namespace host
