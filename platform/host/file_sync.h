// Files put on the disk: what the DOS layer runs before a board file written whole takes
// the old one's place.
#pragma once

#include <cstdio>

namespace host {

// fsync(2) of the stream's descriptor (its buffer is already flushed): false when the
// host reports the data could not be written, as a full file system does.
bool SyncFileToDisk(std::FILE* file);

}  // namespace host
