#include "platform/host/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/host/line_spec.h"

namespace host {
namespace {

// Each case runs in a child process of its own (what the door was started with is
// remembered for the whole process) and exits 0 when it holds.
[[noreturn]] void ClosedInputBecomesEmpty() {
  close(STDIN_FILENO);
  KeepStandardDescriptorsOpen();
  char c;
  const bool at_end = read(STDIN_FILENO, &c, 1) == 0;
  const bool own_number = open("/dev/null", O_RDONLY) > STDERR_FILENO;
  std::exit(at_end && own_number && ClosedAtStart(STDIN_FILENO) ? 0 : 1);
}

[[noreturn]] void LineOnClosedInputIsRefused() {
  close(STDIN_FILENO);
  KeepStandardDescriptorsOpen();
  std::string fd_error, stdio_error;
  const bool refused = !ParseLineSpec("fd:0", fd_error) && !ParseLineSpec("stdio", stdio_error);
  std::fprintf(stderr, "%s|%s", fd_error.c_str(), stdio_error.c_str());
  std::exit(refused ? 0 : 1);
}

TEST(StandardDescriptors, AClosedStandardInputBecomesAnEmptyOneAndTheNextFileGetsItsOwnNumber) {
  EXPECT_EXIT(ClosedInputBecomesEmpty(), ::testing::ExitedWithCode(0), "");
}

TEST(StandardDescriptors, ALineOnADescriptorTheDoorWasNotGivenIsRefused) {
  EXPECT_EXIT(LineOnClosedInputIsRefused(), ::testing::ExitedWithCode(0),
              "^descriptor 0 is not open\\|standard input or output is not open$");
}

// Which file a descriptor is open on, or nothing when it is closed.
std::pair<dev_t, ino_t> FileOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

TEST(StandardDescriptors, OpenOnesAreLeftAlone) {
  const int saved = dup(STDOUT_FILENO);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  dup2(pipe_fds[1], STDOUT_FILENO);
  const auto before = FileOf(STDOUT_FILENO);
  KeepStandardDescriptorsOpen();
  const auto after = FileOf(STDOUT_FILENO);
  dup2(saved, STDOUT_FILENO);
  for (int fd : {saved, pipe_fds[0], pipe_fds[1]}) close(fd);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace host
