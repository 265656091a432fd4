// Board files written whole or not at all: the new content goes to a temporary file in the
// same directory, is put on the disk, and is renamed over the old file. When any step fails
// the temporary file goes and the old file stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace dos {

// Makes `bytes` the whole content of the host file `host_path` (the file may not exist
// yet). `sync` puts the written temporary file on the disk; without one the C library's
// flush is all. A file that exists keeps its permission bits; one the host would not let
// us write (read-only) is kAccessDenied, as rewriting it in place would be. Returns a DOS
// error number: kDiskWriteError when the content could not be written (a full disk).
int ReplaceHostFile(const std::string& host_path, std::span<const std::uint8_t> bytes,
                    const SyncFile& sync);

// The same for a DOS path, with the host's sync step of `dos`. Where the host takes such
// files to write later (Dos::replace_later), the resolved path and the bytes go there and
// the answer is kOk: what the later write meets is the host's to handle.
int ReplaceFile(const Dos& dos, std::string_view dos_path, std::span<const std::uint8_t> bytes);

}  // namespace dos
