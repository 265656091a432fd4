/* The reference for a waiting door that costs nothing: the same as echo_poll_loop.c, but
 * it blocks in poll(2) until a byte arrives. */
#define WAIT_MS -1
#include "echo_poll_loop.c"
