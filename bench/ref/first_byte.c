/* The reference for a door's start: a minimal program that writes one byte to its
 * standard output and ends. */
#include <unistd.h>

int main(void) { return write(1, "x", 1) == 1 ? 0 : 1; }
