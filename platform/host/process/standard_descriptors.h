// Standard input, output and error kept open. A board may start the door with any of them
// closed; the first file the door opened would then take that number, and a line meant
// for standard error (or a caller's byte meant for standard output) would land in it.
#pragma once

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (what the noting of the
// inherited ones saw open needs no look of its own).
void KeepStandardDescriptorsOpen();
// Notes every descriptor the process was started with, before it opens one of its own: a
// handle the board names (a drop file's, fd:N) must be one of them, not a pipe or socket
// the door made for itself under a number the board left free.
void NoteInheritedDescriptors();
// Whether `fd` is one the door was not given: one of 0..2 opened on /dev/null, or, once
// the inherited ones are noted, any descriptor that was not open when they were.
bool ClosedAtStart(int fd);

}  // namespace host
