// Files put on the disk: what the DOS layer runs before a board file written whole takes
// the old one's place.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// fsync(2) of the stream's descriptor (its buffer is already flushed): false when the
// host reports the data could not be written, as a full file system does.
bool SyncFileToDisk(std::FILE* file);

// The board files of one run, written whole, put on the disk at its end rather than on
// the way: the door's output never waits on the disk. Each file is renamed into place at
// once, so a process killed at any moment still leaves the old content or the new one
// whole; the end of the run syncs each file that is still in place and its directory.
class DeferredSync {
 public:
  DeferredSync() = default;
  DeferredSync(const DeferredSync&) = delete;
  DeferredSync& operator=(const DeferredSync&) = delete;
  ~DeferredSync();

  // The DOS layer's sync step: notes the file (the descriptor, kept open; its directory).
  // A file that cannot be noted is synced now.
  bool Note(std::FILE* file);
  // Syncs every noted file still named in its directory, then the directories; false
  // when the host reports one could not be written.
  bool SyncAll();

 private:
  std::vector<int> files_;
  std::vector<std::string> directories_;
};

}  // namespace host
