/*
 * Passes the path on to the DOS layer, using the run's own DOS object.
 */
#include "kit/core/file_lookup.h"

#include "platform/dos/dos_file.h"

namespace kit {

bool FileExists(DoorRun& run, const text::Str& path) {
  return dos::FileExists(run.dos, path.view());
}

}  // namespace kit
