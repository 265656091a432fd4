// A line piece that reaches across into the sound room, which is not below it: named too.
#include "platform/host/process/stderr_line.h"
#include "platform/host/sound/sound_log.h"
