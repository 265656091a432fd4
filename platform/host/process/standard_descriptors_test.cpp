#include "platform/host/process/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/host/line/line_spec.h"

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

// The session's order: the descriptors noted first, then the standard ones kept open by
// what the noting saw. A closed one still becomes /dev/null and counts as not given; the
// open ones are left as they are.
[[noreturn]] void NotedThenKept() {
  close(STDIN_FILENO);
  NoteInheritedDescriptors();
  struct stat out_before {};
  fstat(STDOUT_FILENO, &out_before);
  KeepStandardDescriptorsOpen();
  char c;
  const bool at_end = read(STDIN_FILENO, &c, 1) == 0;
  struct stat out_after {};
  fstat(STDOUT_FILENO, &out_after);
  const bool out_kept = out_after.st_ino == out_before.st_ino && !ClosedAtStart(STDOUT_FILENO);
  std::string error;
  const bool refused = !ParseLineSpec("fd:0", error);
  std::exit(at_end && out_kept && refused && ClosedAtStart(STDIN_FILENO) ? 0 : 1);
}

TEST(StandardDescriptors, NotedFirstAClosedInputStillBecomesAnEmptyOneNotGiven) {
  EXPECT_EXIT(NotedThenKept(), ::testing::ExitedWithCode(0), "");
}

TEST(StandardDescriptors, ALineOnADescriptorTheDoorWasNotGivenIsRefused) {
  EXPECT_EXIT(LineOnClosedInputIsRefused(), ::testing::ExitedWithCode(0),
              "^descriptor 0 is not open\\|standard input or output is not open$");
}

// A board's server may hand down a high descriptor number: it serves as a line, while a
// descriptor the door opens itself after the noting (in a free number below) does not.
[[noreturn]] void HighGivenDescriptorServesAndOwnOnesDoNot() {
  int given[2], own[2];
  if (pipe(given) != 0 || dup2(given[0], 1500) != 1500) std::exit(2);
  NoteInheritedDescriptors();
  if (pipe(own) != 0) std::exit(2);
  std::string high_error, own_error, low_error;
  const bool high = ParseLineSpec("fd:1500", high_error).has_value();
  const bool low = ParseLineSpec("fd:" + std::to_string(given[1]), low_error).has_value();
  const bool refused = !ParseLineSpec("fd:" + std::to_string(own[0]), own_error);
  std::fprintf(stderr, "%s", own_error.c_str());
  std::exit(high && low && refused ? 0 : 1);
}

TEST(StandardDescriptors, AHighDescriptorTheDoorWasGivenServesAndItsOwnDoNot) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur <= 1500) GTEST_SKIP() << "the open-files limit is below 1501";
  EXPECT_EXIT(HighGivenDescriptorServesAndOwnOnesDoNot(), ::testing::ExitedWithCode(0),
              "^descriptor [0-9]+ is not open$");
}

// A descriptor given above the first few looked at serves, and the door's own ones do not,
// whether the start leaves the low numbers free or hands down nearly all of them (the
// door's pipe then lands just below the given one's number).
[[noreturn]] void GivenAboveTheLowOnesServes(int crowd_below) {
  int given[2], own[2];
  if (pipe(given) != 0 || dup2(given[0], 100) != 100) std::exit(2);
  for (int fd = 3; fd < crowd_below; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && dup2(given[1], fd) != fd) std::exit(2);
  NoteInheritedDescriptors();
  if (pipe(own) != 0) std::exit(2);
  std::string error;
  const bool given_serves = ParseLineSpec("fd:100", error).has_value();
  const bool refused = !ParseLineSpec("fd:" + std::to_string(own[0]), error) &&
                       !ParseLineSpec("fd:" + std::to_string(own[1]), error);
  std::fprintf(stderr, "%d %s", own[1], error.c_str());
  std::exit(given_serves && refused ? 0 : 1);
}

TEST(StandardDescriptors, AGivenDescriptorAboveTheLowOnesServesOnAQuietOrCrowdedStart) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur <= 100) GTEST_SKIP() << "the open-files limit is below 101";
  EXPECT_EXIT(GivenAboveTheLowOnesServes(0), ::testing::ExitedWithCode(0),
              "^[0-9]+ descriptor [0-9]+ is not open$");
  // 3..61 taken: the door's pipe is 62 and 63, the last of the first 64.
  EXPECT_EXIT(GivenAboveTheLowOnesServes(62), ::testing::ExitedWithCode(0),
              "^63 descriptor 63 is not open$");
  // 3..99 taken: the door's pipe is 101 and 102, above the given one.
  EXPECT_EXIT(GivenAboveTheLowOnesServes(100), ::testing::ExitedWithCode(0),
              "^102 descriptor 102 is not open$");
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
