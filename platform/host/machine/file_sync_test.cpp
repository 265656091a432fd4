#include "platform/host/machine/file_sync.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// As the DOS layer replaces a board file: a temporary written and noted, then renamed.
void Replace(DeferredSync& sync, const std::string& dir, const std::string& content) {
  std::filesystem::path temporary = dir + "/.NODE.1.tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  std::fputs(content.c_str(), f);
  std::fflush(f);
  ASSERT_TRUE(sync.Note(f));
  std::fclose(f);
  std::filesystem::rename(temporary, dir + "/NODE.1");
}

// The noted files stay open (their descriptors are the way to the disk later), across any
// number of replacements, and the sync at the end lets every one of them go.
TEST(DeferredSync, HoldsEachNotedFileUntilTheSyncAndLetsThemAllGo) {
  dos::testing::TempDir tmp;
  const int before = OpenDescriptors();
  {
    DeferredSync sync;
    Replace(sync, tmp.path(), "paging");
    Replace(sync, tmp.path(), "ended");
    EXPECT_EQ(OpenDescriptors(), before + 2);
    EXPECT_TRUE(sync.SyncAll());
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(sync.SyncAll()) << "nothing left to sync";
    Replace(sync, tmp.path(), "again");
  }
  EXPECT_EQ(OpenDescriptors(), before) << "the destructor closes what was not synced";
  EXPECT_EQ(tmp.Read("NODE.1"), "again");
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A queued file is written when asked, each in the order queued, so the last one given is
// what stays; the sync at the end writes what is still queued before it syncs.
TEST(DeferredSync, WritesQueuedFilesInTheirOrderWhenAskedAndAtTheEnd) {
  dos::testing::TempDir tmp;
  tmp.Write("NODE.1", "before");
  DeferredSync sync;
  sync.Queue(tmp / "NODE.1", Bytes("paging"));
  sync.Queue(tmp / "NODE.1", Bytes("chat"));
  sync.Queue(tmp / "NODE.2", Bytes("other"));
  EXPECT_EQ(tmp.Read("NODE.1"), "before") << "nothing is written until asked";
  sync.WriteQueued();
  EXPECT_EQ(tmp.Read("NODE.1"), "chat");
  EXPECT_EQ(tmp.Read("NODE.2"), "other");
  tmp.Write("NODE.1", "by the board");
  sync.WriteQueued();
  EXPECT_EQ(tmp.Read("NODE.1"), "by the board") << "what was written is not written again";
  sync.Queue(tmp / "NODE.1", Bytes("ended"));
  EXPECT_TRUE(sync.SyncAll());
  EXPECT_EQ(tmp.Read("NODE.1"), "ended");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 2)
      << "no temporary is left";
}

// A file queued again right after is written once (one descriptor kept for the sync); one
// with another file queued between is written each time, so a kill between the writes
// leaves the files as they stood at some moment of the run.
TEST(DeferredSync, WritesAFileQueuedTwiceInARowOnce) {
  dos::testing::TempDir tmp;
  const int before = OpenDescriptors();
  DeferredSync sync;
  sync.Queue(tmp / "NODE.1", Bytes("paging"));
  sync.Queue(tmp / "NODE.1", Bytes("chat"));
  sync.WriteQueued();
  EXPECT_EQ(OpenDescriptors(), before + 1);
  EXPECT_EQ(tmp.Read("NODE.1"), "chat");
  sync.Queue(tmp / "NODE.1", Bytes("paging"));
  sync.Queue(tmp / "NODE.2", Bytes("other"));
  sync.Queue(tmp / "NODE.1", Bytes("ended"));
  sync.WriteQueued();
  EXPECT_EQ(OpenDescriptors(), before + 4);
  EXPECT_EQ(tmp.Read("NODE.1"), "ended");
  EXPECT_TRUE(sync.SyncAll());
}

}  // namespace
}  // namespace host
