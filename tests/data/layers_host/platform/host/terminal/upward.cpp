// A terminal piece that reaches up into the console room: the layer check names this line.
#include "platform/host/console/console_server.h"
