// A console piece that uses the terminal room below it: allowed.
#include "platform/host/terminal/screen_render.h"
