// The sysop's page command: the host's way to reach a sysop who is not at the node's
// keyboard, started when a page begins.
#pragma once

#include "kit/core/door_run.h"
#include "text/pstring.h"

namespace kit {

// Starts the page command, where the host has one, for this node and caller with the reason
// as the caller typed it, and tells the host that the page starts. The door goes on at
// once; the command's fate is the host's.
void StartPageCommand(DoorRun& run, const text::Str& reason);
// Tells the host that the paging has stopped (a key, or the last frame).
void EndPage(DoorRun& run);

}  // namespace kit
