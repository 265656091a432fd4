#include "platform/host/machine/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

using dos::testing::TempDir;

// A FIFO with no writer is refused at once (the plain open would wait for a writer), so
// is a device to read; a regular file opens in every mode, and a device to write to.
TEST(OpenRegularFile, RefusesWhatCouldBlockOrNeverEnd) {
  TempDir tmp;
  tmp.Write("plain", "abc");
  ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", tmp / "zero");
  for (const char* mode : {"rb", "r+b"}) {
    for (const char* name : {"pipe", "zero"}) {
      errno = 0;
      EXPECT_EQ(OpenRegularFile(tmp / name, mode), nullptr) << name << " " << mode;
      EXPECT_EQ(errno, ENXIO) << name << " " << mode;
    }
  }
  std::FILE* f = OpenRegularFile(tmp / "plain", "rb");
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0) << "a regular file reads as usual";
  EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0) << "no child inherits it";
  std::fclose(f);
  for (const char* mode : {"wb", "w+b", "ab"}) {
    f = OpenRegularFile(tmp / "new", mode);
    ASSERT_NE(f, nullptr) << mode;
    std::fclose(f);
  }
  f = OpenRegularFile("/dev/null", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  errno = 0;
  EXPECT_EQ(OpenRegularFile(tmp / "missing", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST(OpenRegularFile, AFileToWriteIsNeverOneALinkPointsTo) {
  TempDir tmp;
  tmp.Write("secret", "keep");
  std::filesystem::create_symlink(tmp / "secret", tmp / "link");
  for (const char* mode : {"wb", "w+b", "ab"}) {
    errno = 0;
    EXPECT_EQ(OpenRegularFile(tmp / "link", mode), nullptr) << mode;
    EXPECT_EQ(errno, ELOOP) << mode;
  }
  EXPECT_EQ(tmp.Read("secret"), "keep");
  std::FILE* f = OpenRegularFile(tmp / "link", "rb");  // a file to read may be linked
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

}  // namespace
}  // namespace host
