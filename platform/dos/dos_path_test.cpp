#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos/dos_file.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace dos {
namespace {

using testing::RunningAsRoot;
using testing::TempDir;

class DosPath : public ::testing::Test {
 protected:
  DosPath() {
    tmp.MakeDir("bbs/Work");
    tmp.MakeDir("cd");
    tmp.Write("bbs/CONFIG.1", "c");
    tmp.Write("bbs/kordoor.1", "k");
    tmp.Write("bbs/Work/Log1.txt", "l");
    dos.drives['C'] = tmp / "bbs";
    dos.drives['D'] = tmp / "cd/";  // a trailing slash in the map is fine
  }
  TempDir tmp;
  Dos dos;
};

TEST_F(DosPath, MapsDrivesAndMatchesCaseOfExistingNames) {
  struct Case {
    std::string dos_path;
    std::string host;
  } cases[] = {
      {"C:\\CONFIG.1", tmp / "bbs/CONFIG.1"},
      {"c:\\config.1", tmp / "bbs/CONFIG.1"},
      {"C:\\KORDOOR.1", tmp / "bbs/kordoor.1"},
      {"C:\\WORK\\LOG1.TXT", tmp / "bbs/Work/Log1.txt"},
      {"C:\\work\\", tmp / "bbs/Work"},
      {"C:\\", tmp / "bbs"},
      {"C:CONFIG.1", tmp / "bbs/CONFIG.1"},
      // A name that does not exist yet keeps the case written, in the matched directory.
      {"C:\\WORK\\NewFile.TXT", tmp / "bbs/Work/NewFile.TXT"},
      // An empty component (a directory ending in a backslash, then "\NAME") is skipped.
      {"C:\\WORK\\\\LOG1.TXT", tmp / "bbs/Work/Log1.txt"},
      {"D:\\X", tmp / "cd/X"},
      // Without a drive letter the path is a host path; backslashes still become slashes.
      {(tmp / "bbs") + "\\config.1", tmp / "bbs/CONFIG.1"},
  };
  for (const Case& c : cases) {
    ResolvedPath r = ResolvePath(dos, c.dos_path);
    EXPECT_EQ(r.error, kOk) << c.dos_path;
    EXPECT_EQ(r.host, c.host) << c.dos_path;
  }
}

// What the lookup saw at the path comes with it, so the checks and the open that follow
// need no second look; each answers as the look at the path itself does.
TEST_F(DosPath, TheLookupSaysWhatIsThere) {
  ASSERT_EQ(mkfifo((tmp / "bbs/PIPE.1").c_str(), 0600), 0);
  struct Case {
    std::string dos_path;
    HostKind kind;
  } cases[] = {
      {"C:\\CONFIG.1", HostKind::kRegular},
      {"C:\\Config.1", HostKind::kRegular},
      {"C:\\work\\log1.txt", HostKind::kRegular},
      {"C:\\WORK", HostKind::kDirectory},
      {"C:\\PIPE.1", HostKind::kOther},
      {"C:\\NODE.1", HostKind::kMissing},
      {"C:\\", HostKind::kUnknown},
  };
  for (const Case& c : cases) {
    ResolvedPath r = ResolvePath(dos, c.dos_path);
    EXPECT_EQ(r.error, kOk) << c.dos_path;
    EXPECT_EQ(r.kind, c.kind) << c.dos_path;
    EXPECT_EQ(IsNotRegularFile(r), IsNotRegularFile(dos, c.dos_path)) << c.dos_path;
    EXPECT_EQ(IsRegularFile(r), c.kind == HostKind::kRegular) << c.dos_path;
  }
  EXPECT_FALSE(IsRegularFile(ResolvePath(dos, "Q:\\CONFIG.1"))) << "an unmapped drive";
}

TEST_F(DosPath, DotDotStopsAtTheDrivesRoot) {
  tmp.Write("outside", "o");
  struct Case {
    std::string dos_path;
    std::string host;
  } cases[] = {
      {"C:\\..\\outside", tmp / "bbs/outside"},
      {"C:\\..\\..\\..\\CONFIG.1", tmp / "bbs/CONFIG.1"},
      {"C:..\\CONFIG.1", tmp / "bbs/CONFIG.1"},
      {"C:\\WORK\\..\\..\\CONFIG.1", tmp / "bbs/CONFIG.1"},
      {"C:\\WORK\\..\\WORK\\.\\LOG1.TXT", tmp / "bbs/Work/Log1.txt"},
      {"C:\\..", tmp / "bbs"},
      {"C:\\WORK\\.", tmp / "bbs/Work"},
  };
  for (const Case& c : cases) {
    ResolvedPath r = ResolvePath(dos, c.dos_path);
    EXPECT_EQ(r.error, kOk) << c.dos_path;
    EXPECT_EQ(r.host, c.host) << c.dos_path;
  }
  EXPECT_FALSE(FileExists(dos, "C:\\..\\outside"));
  EXPECT_TRUE(FileExists(dos, "C:\\..\\CONFIG.1"));
}

TEST_F(DosPath, MissingDirectoryOrUnmappedDriveIsPathNotFound) {
  tmp.MakeDir("gone-root");
  dos.drives['G'] = tmp / "no-such-dir";
  const char* cases[] = {
      "E:\\CONFIG.1",         // unmapped drive
      "C:\\NODIR\\CONFIG.1",  // missing directory on the way
      "C:\\CONFIG.1\\X",      // a file used as a directory
      "G:\\CONFIG.1",         // the mapped directory does not exist
      "G:\\",
  };
  for (const char* p : cases) {
    ResolvedPath r = ResolvePath(dos, p);
    EXPECT_EQ(r.error, kPathNotFound) << p;
    EXPECT_EQ(r.host, "") << p;
  }
}

TEST_F(DosPath, FirstCaseInsensitiveMatchIsInByteOrder) {
  tmp.Write("bbs/events.1", "lower");
  tmp.Write("bbs/Events.1", "mixed");
  EXPECT_EQ(ResolvePath(dos, "C:\\EVENTS.1").host, tmp / "bbs/Events.1");
  // The exact name wins over every other match.
  EXPECT_EQ(ResolvePath(dos, "C:\\events.1").host, tmp / "bbs/events.1");
}

TEST_F(DosPath, FileExistsFindsNormalFilesOnly) {
  tmp.Write("bbs/Work/SPLIT", "");
  tmp.Write("bbs/README", "");
  tmp.MakeDir("bbs/GEN");
  struct Case {
    const char* dos_path;
    bool exists;
  } cases[] = {
      {"C:\\CONFIG.1", true},
      {"C:\\config.1", true},
      {"C:\\CONFIG.2", false},
      {"C:\\WORK", false},  // a directory does not count
      {"C:\\GEN", false},
      {"C:\\work\\split", true},
      {"C:\\", false},
      {"E:\\CONFIG.1", false},
      {"C:\\NODIR\\CONFIG.1", false},
      {"C:\\CONFIG.?", true},
      {"C:\\config.??", false},
      {"C:\\CONF*", true},
      {"C:\\*.1", true},
      {"C:\\K?RDOOR.*", true},
      {"C:\\*.TXT", false},
      {"C:\\WORK\\*.TXT", true},
      {"C:\\WORK\\*", true},
      {"C:\\GEN\\*.*", false},  // an empty directory, whose own entry does not count
      {"C:\\README.*", true},   // ".*" also matches a name without an extension
      {"C:\\*.*", true},
      {"C:\\W*\\LOG1.TXT", false},  // wildcards count only in the last component
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(dos, c.dos_path), c.exists) << c.dos_path;
}

TEST_F(DosPath, FileExistsInDirectoryThatCannotBeListed) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  // Searchable but not readable: an exact name is still found, other cases are not.
  ASSERT_EQ(chmod((tmp / "bbs/Work").c_str(), 0311), 0);
  EXPECT_TRUE(FileExists(dos, "C:\\WORK\\Log1.txt"));
  EXPECT_FALSE(FileExists(dos, "C:\\WORK\\LOG1.TXT"));
  EXPECT_FALSE(FileExists(dos, "C:\\WORK\\*.TXT"));
  // Neither searchable nor readable: nothing inside exists.
  ASSERT_EQ(chmod((tmp / "bbs/Work").c_str(), 0000), 0);
  EXPECT_FALSE(FileExists(dos, "C:\\WORK\\Log1.txt"));
}

}  // namespace
}  // namespace dos
