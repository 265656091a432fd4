// A core piece that reaches up into output: the layer check names this line.
#include "kit/output/output.h"
