// The console's Unix socket: made for the door's own user alone, and the peer's user
// read from the kernel (SO_PEERCRED) so nobody else gets a byte of the screen.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host {

// Listens at `path`: its directory must exist, belong to this user or root and not be
// writable by everyone (unless sticky, as /tmp); a stale socket of an ended run is
// replaced; a socket a running door answers on is left alone. The socket is made mode
// 0600. -1 with `error` set when the path cannot be had.
int ListenConsoleSocket(const std::string& path, std::string& error);

// A connection to the console at `path`; -1 with `error` in words for the sysop. With
// `wait` false the socket does not block, nor does the connect: a door whose queue of
// new viewers is full gives -1 at once.
int ConnectConsoleSocket(const std::string& path, std::string& error, bool wait = true);

// The user on the far side of a connected Unix socket.
std::optional<uid_t> PeerUid(int fd);
// Root or this process's own user.
bool PeerMayAttach(int fd);

}  // namespace host
