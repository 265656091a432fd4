/* The reference for a waiting door that wakes on a fixed tick: connects to the caller at
 * HOST PORT, sends a prompt, then polls the socket with a 50 ms timeout for ever and
 * echoes whatever arrives, as the door's key loop would. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef WAIT_MS
#define WAIT_MS 50
#endif

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  struct sockaddr_in at = {0};
  at.sin_family = AF_INET;
  at.sin_port = htons((unsigned short)atoi(argv[2]));
  inet_pton(AF_INET, argv[1], &at.sin_addr);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, (struct sockaddr*)&at, sizeof at) != 0) return 1;
  if (write(fd, "REASON:", 7) != 7) return 1;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, WAIT_MS) <= 0) continue;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return 0;
    if (write(fd, buf, (size_t)n) != n) return 1;
  }
}
