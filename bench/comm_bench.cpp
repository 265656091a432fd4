// The caller's line at full speed: bytes per second through ComSendText to a socket on
// the UART and the FOSSIL paths, and the door's CPU time per received byte, with and
// without the telnet filter.
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "kit/comm/comm.h"
#include "kit/testing/serial_door.h"
#include "platform/dos/dos.h"
#include "platform/host/line/line_fd.h"
#include "platform/host/line/telnet_filter.h"
#include "platform/host/machine/clock_host.h"
#include "platform/pc/machine.h"

namespace {

// 32 MiB is 33,554,432 bytes; both figures of a run are divided by the bytes counted.
constexpr std::size_t kSendBytes = 32u * 1024 * 1024;
constexpr std::size_t kReceiveBytes = 32u * 1024 * 1024;

// Covers the calling thread alone, so the work of the helper thread at the caller's end of the
// socket stays out of the CPU figure.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Member order matters: `machine` is built on `clock`, and `run` on `machine` and `dos`, so each
// must be declared after what it refers to.
struct Rig {
  explicit Rig(std::uint8_t kind, bool telnet) {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    std::vector<std::unique_ptr<host::LineFilter>> filters;
    if (telnet) filters.push_back(std::make_unique<host::TelnetFilter>());
    // The line only borrows the descriptor, which leaves the closing of both ends to the
    // destructor.
    line = std::make_unique<host::FdLine>(fds[0], fds[0], host::FdLine::Ownership::kBorrowed,
                                          std::move(filters));
    machine.serial.AttachLine(1, line.get());
    kit::testing::ConfigureSerialPort(run.config, {.driver_kind = kind, .speed = 115200});
    kit::OpenComm(run);
  }
  ~Rig() {
    // The port is closed while its line is still attached; the line is then detached before it is
    // destroyed, so the machine keeps no dangling pointer, and the descriptors go last.
    kit::ComClose(run);
    machine.serial.AttachLine(1, nullptr);
    line.reset();
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2];
  host::HostClock clock;
  dos::Dos dos;
  pc::Machine machine{clock};
  kit::DoorRun run{machine, dos};
  std::unique_ptr<host::FdLine> line;
};

void BenchSend(const char* name, std::uint8_t kind) {
  Rig rig(kind, false);
  // Atomic because the reader thread adds to it while the sending thread polls it.
  std::atomic<std::size_t> received{0};
  std::thread reader([&] {
    char buf[65536];
    while (received < kSendBytes) {
      ssize_t n = read(rig.fds[1], buf, sizeof buf);
      if (n <= 0) break;
      received += static_cast<std::size_t>(n);
    }
  });
  text::Str block(std::string(255, 'x'));
  double wall = WallSeconds(), cpu = ThreadCpuSeconds();
  // Whole blocks of 255 overshoot slightly: 131,587 calls send 33,554,685 bytes, 253 more than the
  // target.
  for (std::size_t sent = 0; sent < kSendBytes; sent += 255) kit::ComSendText(rig.run, block);
  while (received < kSendBytes) rig.machine.DelayMs(0);
  // The clocks stop after the reader has counted the target, so output still queued when the last
  // call returned is part of the time.
  wall = WallSeconds() - wall;
  cpu = ThreadCpuSeconds() - cpu;
  reader.join();
  std::printf("send    %-7s %8.2f MB/s  %6.1f ns CPU per byte\n", name,
              static_cast<double>(kSendBytes) / wall / 1e6,
              cpu * 1e9 / static_cast<double>(kSendBytes));
}

void BenchReceive(const char* name, std::uint8_t kind, bool telnet) {
  Rig rig(kind, telnet);
  std::string chunk(65536, 'k');
  std::thread caller([&] {
    for (std::size_t sent = 0; sent < kReceiveBytes; sent += chunk.size()) {
      for (std::string_view rest = chunk; !rest.empty();) {
        ssize_t n = write(rig.fds[1], rest.data(), rest.size());
        // A write may take just part of the chunk; the rest is offered again until it is empty.
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
    }
  });
  std::size_t got = 0;
  double wall = WallSeconds(), cpu = ThreadCpuSeconds();
  // Polls without sleeping, so turns that find no byte ready also count as CPU time.
  while (got < kReceiveBytes) {
    if (kit::ComCharReady(rig.run)) {
      kit::ComReadChar(rig.run);
      ++got;
    }
  }
  wall = WallSeconds() - wall;
  cpu = ThreadCpuSeconds() - cpu;
  caller.join();
  std::printf("receive %-7s%s %6.1f ns CPU per byte  %8.2f MB/s\n", name,
              telnet ? " telnet" : "       ", cpu * 1e9 / static_cast<double>(got),
              static_cast<double>(got) / wall / 1e6);
}

}  // namespace

int main() {
  BenchSend("UART", 2);
  BenchSend("FOSSIL", 1);
  BenchReceive("UART", 2, false);
  BenchReceive("FOSSIL", 1, false);
  BenchReceive("UART", 2, true);
  return 0;
}
