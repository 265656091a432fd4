// The door kit for door authors: one header for a whole door. See kit/README.md for the
// calls it gives and docs/writing-a-door.md for a first door.
#pragma once

#include "doorkit/run_door.h"
#include "kit/comm/shutdown.h"
#include "kit/core/door_end.h"
#include "kit/core/door_run.h"
#include "kit/core/string_table.h"
#include "kit/files/display_file.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/run/caller.h"
#include "kit/run/startup.h"
#include "text/pstring.h"
#include "text/utf8_text.h"
