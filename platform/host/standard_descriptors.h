// Standard input, output and error kept open. A board may start the door with any of them
// closed; the first file the door opened would then take that number, and a line meant
// for standard error (or a caller's byte meant for standard output) would land in it.
#pragma once

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void KeepStandardDescriptorsOpen();
// Whether `fd` is one of those: for the door it is still a descriptor it was not given.
bool ClosedAtStart(int fd);

}  // namespace host
