// The session wires every room below it: allowed.
#include "platform/host/console/console_server.h"
#include "platform/host/line/line_fd.h"
#include "platform/host/process/stderr_line.h"
