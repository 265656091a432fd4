/*
 * Runs ReplaceFile against a real temporary directory mapped as drive C and checks both the answer
 * and what is then on the disk. Most tests write an old file, replace it through its DOS path,
 * then read it back and list the directory, since a temporary file left over would show up there
 * as a second name. The host's two hooks on the Dos object, sync_file and replace_later, are set
 * by single tests to look into the middle of a replacement or to make it fail.
 */
#include "platform/dos/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::RunningAsRoot;
using testing::TempDir;

// The span borrows the string's bytes. A temporary made from a literal lives until the end of the
// full expression, which covers the ReplaceFile call but not a span kept for later.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Only C is mapped, so a path on D is one that does not resolve. Each test gets a fresh fixture,
// so hooks set on `dos` do not carry over.
class ReplaceFileTest : public ::testing::Test {
 protected:
  ReplaceFileTest() {
    tmp.MakeDir("bbs");
    dos.drives['C'] = tmp / "bbs";
  }
  // The names in the board directory: a temporary file left behind shows here.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp / "bbs"))
      names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting makes the comparison with a literal list
    // stable.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir tmp;
  Dos dos;
};

// The second content is shorter than the first, so a tail of the old text would show if the file
// were overwritten without being cut.
TEST_F(ReplaceFileTest, CreatesTheFileAndThenReplacesItWhole) {
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("first status")), kOk);
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "first status");
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("2nd")), kOk);
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "2nd");
  EXPECT_EQ(Names(), std::vector<std::string>{"NODE.1"});
}

TEST_F(ReplaceFileTest, TheNameIsMatchedAsDosMatchesIt) {
  tmp.Write("bbs/node.1", "old");
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kOk);
  EXPECT_EQ(tmp.Read("bbs/node.1"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"node.1"});
}

// A host that writes board files later gets the path as DOS matched it and the bytes; the
// file stays as it was until the host writes it.
TEST_F(ReplaceFileTest, AHostThatWritesLaterGetsTheMatchedPathAndTheBytes) {
  tmp.Write("bbs/node.1", "old");
  std::string path, bytes;
  dos.replace_later = [&](const std::string& host, std::span<const std::uint8_t> b) {
    path = host;
    bytes.assign(b.begin(), b.end());
  };
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kOk);
  EXPECT_EQ(path, tmp / "bbs/node.1");
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(tmp.Read("bbs/node.1"), "old");
  path.clear();
  EXPECT_EQ(ReplaceFile(dos, "D:\\NODE.1", Bytes("x")), kPathNotFound);
  EXPECT_EQ(path, "") << "a path that does not resolve is refused at once";
}

// A false from the sync stops ReplaceHostFile before the rename: it closes and removes the
// temporary file and answers kDiskWriteError.
TEST_F(ReplaceFileTest, AFailedSyncLeavesTheOldFileAndNoTemporary) {
  tmp.Write("bbs/NODE.1", "the status before");
  int syncs = 0;
  dos.sync_file = [&](std::FILE*) {
    ++syncs;
    return false;  // as fsync on a full file system
  };
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("never seen")), kDiskWriteError);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "the status before");
  EXPECT_EQ(Names(), std::vector<std::string>{"NODE.1"});
}

// The hook runs after the flush and before the rename, so both files can be read by name at that
// moment: the old one untouched, the other already complete.
TEST_F(ReplaceFileTest, TheSyncSeesTheWholeContentBeforeTheRename) {
  tmp.Write("bbs/NODE.1", "old");
  std::string seen_old, seen_temporary;
  dos.sync_file = [&](std::FILE*) {
    seen_old = tmp.Read("bbs/NODE.1");
    for (const std::string& name : Names())
      if (name != "NODE.1") seen_temporary = tmp.Read("bbs/" + name);
    return true;
  };
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new content")), kOk);
  EXPECT_EQ(seen_old, "old");
  EXPECT_EQ(seen_temporary, "new content");
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "new content");
}

// A new file gets its bits from the umask, commonly 0644, so 0640 afterwards shows that they were
// copied from the old file.
TEST_F(ReplaceFileTest, KeepsThePermissionsOfTheOldFile) {
  tmp.Write("bbs/NODE.1", "old");
  fs::permissions(tmp / "bbs/NODE.1", fs::perms(0640));
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kOk);
  EXPECT_EQ(fs::status(tmp / "bbs/NODE.1").permissions(), fs::perms(0640));
}

// A link at the path is replaced, never written through: where it points (a file the door
// must not touch, run as root) keeps what it held.
TEST_F(ReplaceFileTest, ALinkIsReplacedAndWhereItPointsIsLeftAlone) {
  tmp.MakeDir("shared");
  tmp.Write("shared/secret", "old");
  // Narrow bits on the file pointed to would reveal a permission change that followed the link.
  fs::permissions(tmp / "shared/secret", fs::perms(0600));
  fs::create_symlink(tmp / "shared/secret", tmp / "bbs/NODE.1");
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kOk);
  EXPECT_FALSE(fs::is_symlink(tmp / "bbs/NODE.1"));
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "new");
  EXPECT_EQ(tmp.Read("shared/secret"), "old");
  EXPECT_EQ(fs::status(tmp / "shared/secret").permissions(), fs::perms(0600));
}

// The first two paths fail to resolve; the third resolves to a directory, which is turned down
// before a temporary file is made.
TEST_F(ReplaceFileTest, RefusalsLeaveEverythingAsItWas) {
  tmp.MakeDir("bbs/SUB");
  struct Case {
    const char* dos_path;
    int error;
  };
  const Case cases[] = {
      {"C:\\MISSING\\NODE.1", kPathNotFound},
      {"D:\\NODE.1", kPathNotFound},
      {"C:\\SUB", kAccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceFile(dos, c.dos_path, Bytes("x")), c.error) << c.dos_path;
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"SUB"});
}

// Renaming needs write access to the directory only, so without the trial open for writing in
// CheckWritable this file would be replaced.
TEST_F(ReplaceFileTest, AReadOnlyFileIsNotReplaced) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  tmp.Write("bbs/NODE.1", "kept");
  fs::permissions(tmp / "bbs/NODE.1", fs::perms(0444));
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kAccessDenied);
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "kept");
}

// Here the file itself passes the trial open, and it is creating the temporary file beside it that
// fails.
TEST_F(ReplaceFileTest, ADirectoryTheHostWillNotWriteIsRefused) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  tmp.Write("bbs/NODE.1", "kept");
  fs::permissions(tmp / "bbs", fs::perms(0555));
  EXPECT_EQ(ReplaceFile(dos, "C:\\NODE.1", Bytes("new")), kAccessDenied);
  EXPECT_EQ(tmp.Read("bbs/NODE.1"), "kept");
}

}  // namespace
}  // namespace dos
