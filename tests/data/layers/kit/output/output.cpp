// An output piece that uses core below it: allowed.
#include "kit/core/door_run.h"
