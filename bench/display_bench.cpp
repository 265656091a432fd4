// A 218 KB ANSI display file sent to a caller on a socket, on the UART and the FOSSIL
// paths: the whole output path (DisplayFile: @-codes, the local screen, the line) and the
// file's bytes alone through ComSendText, each beside `cat` of the same file into a
// socket, measured in the same run. The caller's bytes are checked against the record of
// what the door has always sent for this file (length and FNV-1a hash).
//
// Then the whole process, started the same way for both sides: one launcher forks and
// execs a door process (this program, --door) and `cat`, each with the caller's socket
// on a descriptor, and times it from the fork to the caller's last byte; once with the
// file and once with an empty one, so the difference is the data path alone, given in
// nanoseconds per byte beside cat's.
//   display_bench [ROUNDS] [--save DIR]   (DIR: the caller's bytes of each path written there)
//   display_bench --door KIND FILE        (a door process: FILE to the caller on descriptor 3,
//                                          the system directory FILE's own)
//   display_bench --launch FD PROGRAM [ARG...]
//       one start of any program by the same launcher, the caller's socket on descriptor FD:
//       prints the wall time to the caller's last byte and the CPU time in ms, and the
//       number of bytes the caller received (bench/pager_bench.sh starts the pager so)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/files/display_file.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"
#include "platform/host/line/line_fd.h"
#include "platform/host/machine/clock_host.h"
#include "text/text_helpers.h"

namespace {

// Builds one test file, sends it down five paths in each round and prints medians, with the last
// path, cat, as the yardstick. Send runs a fresh door over a socket pair for each measurement, and
// Cat does the same with a child process; in both, a Caller thread collects the bytes and notes
// when the stream ended. The row names, the figures of a round and kRecorded are matched by index,
// so their order must change together. The size comes to 223232 bytes, the length recorded for the
// two plain byte paths.
constexpr std::size_t kFileBytes = 218 * 1024;
// The art the file is made of, in this order, repeated until the file is full.
constexpr const char* kArt[] = {"ave-cl14.ans",     "drm-col1.ans",  "ep_logoff.ans",
                                "ep_main_menu.ans", "ep_status.ans", "file.ans",
                                "fseditor.ans",     "fshelp.ans",    "menutemp.ans"};

struct Expected {
  const char* what;
  std::size_t bytes;
  std::uint64_t fnv;
};
// What the caller has always received for this file on each path.
constexpr Expected kRecorded[] = {
    {"UART display", 223213, 0xdc4b2ab96f6b3f0bull},
    {"FOSSIL display", 223213, 0x5c4fdfda1100f727ull},
    {"UART bytes", 223232, 0xfa00f80bbb7bb8edull},
    {"FOSSIL bytes", 223232, 0xfa00f80bbb7bb8edull},
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The xor comes before the multiply, as FNV-1a requires, and the product wraps at 64 bits.
// Unsigned char keeps bytes from 0x80 up from being sign-extended into the hash; an empty string
// gives the starting value.
std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string MakeFile(const std::string& dir) {
  std::string art;
  for (const char* name : kArt) {
    std::ifstream in(std::string(DOORKIT_ANSI_DATA) + "/" + name, std::ios::binary);
    std::string piece(std::istreambuf_iterator<char>(in), {});
    art +=
        piece.substr(0, piece.find('\x1a'));  // a control-Z (and the record after it) ends a file
  }
  std::string file;
  while (file.size() < kFileBytes) file += art;
  // Whole copies of the art overshoot the size, so the last one is cut wherever the limit falls.
  file.resize(kFileBytes);
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // door or cat opens it.
  std::ofstream(dir + "/SHOW.ANS", std::ios::binary) << file;
  return file;
}

// The caller's side: reads until the door's end of the socket is shut down.
struct Caller {
  explicit Caller(int fd) : fd(fd), thread([this] { Read(); }) {}
  void Read() {
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    done = Now();
  }
  // Call this before reading got or done, which the thread writes without a lock, and before the
  // Caller is destroyed, since a std::thread may not be destroyed while joinable.
  void Join() { thread.join(); }
  int fd;
  std::string got;
  double done = 0;
  // Declared last so that got and done are constructed before the thread starts using them.
  std::thread thread;
};

struct Figures {
  double wall_ms, cpu_ms;
  std::string bytes;
};

struct Door : kit::testing::TestDoor {
  Door(std::uint8_t kind, int fd) { Open(kind, fd); }
  // A door process's: the system directory is the bench's own, as a real door makes no
  // directory of its own to start and to end.
  Door(std::uint8_t kind, int fd, std::string system_dir) : TestDoor(std::move(system_dir)) {
    Open(kind, fd);
  }
  void Open(std::uint8_t kind, int fd) {
    line = std::make_unique<host::FdLine>(fd, fd, host::FdLine::Ownership::kBorrowed);
    machine.serial.AttachLine(1, line.get());
    kit::testing::ConfigureSerialPort(run.config, {.driver_kind = kind, .speed = 38400});
    // Hours for the caller from now: a slowed run (a profiler's) holds its sends while
    // the caller's thread catches up, and the hold's watch must not see the time run out.
    run.info.SetStr(kit::DoorInfo::kEnterTime, text::TimeStr(machine.Now()).str());
    run.state().SecondsAllowed = 4 * 3600;
    kit::OpenComm(run);
  }
  ~Door() {
    kit::ComClose(run);
    machine.serial.AttachLine(1, nullptr);
  }
  std::unique_ptr<host::FdLine> line;
};

// Runs body on a new door and measures it. CPU time stops once the door has no output pending;
// wall time runs on until the caller sees the end of the stream.
template <typename Body>
Figures Send(std::uint8_t kind, Body body) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  Figures f{};
  {
    Door door(kind, fds[0]);
    Caller caller(fds[1]);
    double wall = Now(), cpu = ThreadCpu();
    body(door.run);
    door.machine.serial.FlushLines();
    while (door.line->pending_output() > 0) door.machine.DelayMs(0);
    f.cpu_ms = (ThreadCpu() - cpu) * 1000;
    // Gives the caller its end of file. The descriptor stays open until after the join, so without
    // this the join would wait for ever.
    shutdown(fds[0], SHUT_WR);
    caller.Join();
    f.wall_ms = (caller.done - wall) * 1000;
    f.bytes = std::move(caller.got);
  }
  close(fds[0]);
  close(fds[1]);
  return f;
}

// Needs at least one value, which main's minimum of one round provides. The default 15 rounds give
// the eighth smallest; an even count gives the upper of the middle two.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr int kDoorLineFd = 3;

// The door process: the display on the line it was handed, then the end of the run.
int DoorProcess(std::uint8_t kind, const char* path) try {
  {
    Door door(kind, kDoorLineFd, std::filesystem::path(path).parent_path().string());
    door.run.state().PagingOn = false;
    kit::DisplayFile(door.run, text::Str(path));
    door.machine.serial.FlushLines();
    while (door.line->pending_output() > 0) door.machine.DelayMs(0);
  }
  close(kDoorLineFd);
  return 0;
} catch (const dos::ProgramExit& e) {
  std::fprintf(stderr, "the door process ended early: %s\n", e.report.c_str());
  return 1;
}

// The one launcher of both sides: fork, the caller's socket on descriptor `fd`, exec.
Figures Launch(const std::vector<std::string>& argv, int fd) {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  double wall = Now();
  pid_t pid = fork();
  if (pid == 0) {
    if (fds[0] == fd) {
      fcntl(fd, F_SETFD, 0);  // already in place: only the close-on-exec goes
    } else {
      dup2(fds[0], fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[0]);
  Caller caller(fds[1]);
  caller.Join();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  close(fds[1]);
  Figures f{};
  f.wall_ms = (caller.done - wall) * 1000;
  f.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  f.bytes = std::move(caller.got);
  return f;
}

// `cat` with the caller's socket as its standard output.
Figures Cat(const std::string& path) {
  return Launch({"cat", path}, 1);
}

// Whole processes, the file and an empty one, in turns; the caller's bytes of the file
// checked as the in-process paths' are.
bool WholeProcesses(const char* self, const std::string& dir, const std::string& path,
                    std::size_t file_bytes, int rounds) {
  std::string empty = dir + "/EMPTY.ANS";
  std::ofstream(empty, std::ios::binary).flush();
  struct Side {
    const char* what;
    std::vector<std::string> full, none;
    int fd;
    const Expected* expected;
    std::vector<double> full_ms{}, none_ms{};
    std::string bytes{};
  };
  std::vector<Side> sides = {
      {"UART door process",
       {self, "--door", "2", path},
       {self, "--door", "2", empty},
       kDoorLineFd,
       &kRecorded[0]},
      {"FOSSIL door process",
       {self, "--door", "1", path},
       {self, "--door", "1", empty},
       kDoorLineFd,
       &kRecorded[1]},
      {"cat process", {"cat", path}, {"cat", empty}, 1, nullptr},
  };
  for (int r = 0; r < rounds; ++r) {
    for (Side& side : sides) {
      Figures full = Launch(side.full, side.fd);
      side.full_ms.push_back(full.wall_ms);
      side.bytes = std::move(full.bytes);
      side.none_ms.push_back(Launch(side.none, side.fd).wall_ms);
    }
  }
  const Side& cat = sides.back();
  double cat_ms = Median(cat.full_ms);
  double cat_ns = (cat_ms - Median(cat.none_ms)) * 1e6 / static_cast<double>(file_bytes);
  std::printf("\nwhole processes from one launcher, medians of %d rounds\n", rounds);
  std::printf("%-20s %10s %8s %12s %12s %8s  %s\n", "", "wall ms", "x cat", "empty ms", "data ns/B",
              "x cat", "caller's bytes");
  bool all_same = true;
  for (const Side& side : sides) {
    double full_ms = Median(side.full_ms), none_ms = Median(side.none_ms);
    double ns = (full_ms - none_ms) * 1e6 / static_cast<double>(file_bytes);
    bool same = side.expected ? side.bytes.size() == side.expected->bytes &&
                                    Fnv1a(side.bytes) == side.expected->fnv
                              : side.bytes.size() == file_bytes;
    all_same = all_same && same;
    std::printf("%-20s %10.2f %8.1f %12.2f %12.1f %8.1f  %s\n", side.what, full_ms,
                full_ms / cat_ms, none_ms, ns, ns / cat_ns, same ? "as recorded" : "DIFFERENT");
  }
  return all_same;
}

// One launch for a script that takes its figures outside: "WALL_MS CPU_MS BYTES".
int LaunchOnce(int fd, char** argv) {
  std::vector<std::string> args;
  for (char** a = argv; *a; ++a) args.emplace_back(*a);
  Figures f = Launch(args, fd);
  std::printf("%.4f %.4f %zu\n", f.wall_ms, f.cpu_ms, f.bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--door") == 0)
    return DoorProcess(static_cast<std::uint8_t>(std::atoi(argv[2])), argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "--launch") == 0)
    return LaunchOnce(std::atoi(argv[2]), argv + 3);
  int rounds = 15;
  std::string save_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      save_dir = argv[++i];
    } else {
      rounds = std::max(1, std::atoi(argv[i]));
    }
  }
  std::string dir = std::filesystem::temp_directory_path() / "doorkit-display-bench-XXXXXX";
  if (!mkdtemp(dir.data())) return 1;
  std::string file = MakeFile(dir);
  std::string path = dir + "/SHOW.ANS";

  auto display = [&](kit::DoorRun& run) {
    run.state().PagingOn = false;
    kit::DisplayFile(run, text::Str(path));
  };
  auto bytes = [&](kit::DoorRun& run) {
    for (std::size_t at = 0; at < file.size(); at += text::Str::kCapacity)
      kit::ComSendText(run, text::Str(file.substr(at, text::Str::kCapacity)));
  };
  struct Row {
    const char* what;
    std::vector<double> wall{}, cpu{};
    std::string bytes{};
  };
  std::vector<Row> rows;
  for (const char* what :
       {"UART display", "FOSSIL display", "UART bytes", "FOSSIL bytes", "cat into a socket"})
    rows.push_back(Row{what});
  for (int r = 0; r < rounds; ++r) {
    Figures f[] = {Send(2, display), Send(1, display), Send(2, bytes), Send(1, bytes), Cat(path)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].wall.push_back(f[i].wall_ms);
      rows[i].cpu.push_back(f[i].cpu_ms);
      rows[i].bytes = std::move(f[i].bytes);
    }
  }
  double cat_ms = Median(rows.back().wall);
  std::printf("%zu-byte ANSI file to a socket caller, medians of %d rounds\n", file.size(), rounds);
  std::printf("%-20s %10s %10s %8s %9s  %s\n", "", "wall ms", "CPU ms", "x cat", "bytes",
              "caller's bytes");
  bool all_same = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::string check = "the file itself";
    if (i < std::size(kRecorded)) {
      const Expected& e = kRecorded[i];
      bool same = row.bytes.size() == e.bytes && Fnv1a(row.bytes) == e.fnv;
      all_same = all_same && same;
      char buf[80];
      std::snprintf(buf, sizeof buf, "%s (fnv %016llx)", same ? "as recorded" : "DIFFERENT",
                    static_cast<unsigned long long>(Fnv1a(row.bytes)));
      check = buf;
    } else if (row.bytes != file) {
      check = "DIFFERENT from the file";
    }
    std::printf("%-20s %10.2f %10.2f %8.1f %9zu  %s\n", row.what, Median(row.wall), Median(row.cpu),
                Median(row.wall) / cat_ms, row.bytes.size(), check.c_str());
    if (!save_dir.empty()) {
      std::string name = save_dir + "/" + row.what + ".bin";
      std::replace(name.begin() + static_cast<long>(save_dir.size()) + 1, name.end(), ' ', '_');
      std::ofstream(name, std::ios::binary) << row.bytes;
    }
  }
  all_same = WholeProcesses(argv[0], dir, path, file.size(), rounds) && all_same;
  std::filesystem::remove_all(dir);
  return all_same ? 0 : 1;
}
