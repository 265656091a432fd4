// Files put on the disk: board files written whole, each when the door next waits (after
// the caller's output), and synced at the end of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace host {

// fsync(2) of the stream's descriptor (its buffer is already flushed): false when the
// host reports the data could not be written, as a full file system does.
bool SyncFileToDisk(std::FILE* file);

// The board files of one run, written whole, put on the disk at its end rather than on
// the way: the door's output never waits on the disk. A file handed over is written (to a
// temporary, renamed into place) when the door next waits, after the caller's output has
// gone: renaming over the old file makes the file system start writing it out, which would
// hold the caller's next bytes. A process killed at any moment still leaves the old
// content or the new one whole; the end of the run writes what is still queued, then
// syncs each file that is still in place and its directory.
class DeferredSync {
 public:
  DeferredSync() = default;
  DeferredSync(const DeferredSync&) = delete;
  DeferredSync& operator=(const DeferredSync&) = delete;
  ~DeferredSync();

  // The DOS layer's sync step: notes the file (the descriptor, kept open; its directory).
  // A file that cannot be noted is synced now.
  bool Note(std::FILE* file);
  // Takes the whole new content of the host file `path`, to be written by WriteQueued.
  void Queue(const std::string& path, std::span<const std::uint8_t> bytes);
  // Writes every file queued, in the order given; one queued again right after is written
  // once, with its last content (a failure leaves that file as it was).
  void WriteQueued();
  // Writes what is queued, then syncs every noted file still named in its directory, then
  // the directories; false when the host reports one could not be written.
  bool SyncAll();

 private:
  struct Queued {
    std::string path;
    std::vector<std::uint8_t> bytes;
  };
  // Notes the file as Note does, in `dir` when it is known (else looked up).
  bool NoteIn(std::FILE* file, std::string dir);

  std::vector<Queued> queued_;
  std::vector<int> files_;
  std::vector<std::string> directories_;
};

}  // namespace host
