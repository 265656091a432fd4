// Files the DOS layer opens, opened on the host so that no open and no read can hang the
// door: without blocking (a FIFO with no writer would hold open(2)), and, for reading,
// only a regular file (a FIFO, a device such as /dev/zero, a socket are refused, whatever
// a symlink made of the path); a file opened to be written is never one a symbolic link
// points to (O_NOFOLLOW). Never the controlling terminal, never inherited by a child.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// As fopen(`host`, `mode`) for the modes the DOS layer uses ("rb", "r+b", "wb", "w+b",
// "ab"); null with errno set on failure, ENXIO for a path to read that is no regular file.
std::FILE* OpenRegularFile(const std::string& host, const char* mode);

}  // namespace host
