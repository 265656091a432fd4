// The screen dump at the end of a run: written once whichever way out comes first (the
// end, or a fatal signal after it), a failure told, and nothing without the setting.
#include "platform/host/terminal/sysop_terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

TEST(ScreenDumpOnce, IsWrittenOnceWhicheverWayOutComesFirst) {
  dos::testing::TempDir dir;
  pc::TextVideo video;
  ScreenDumpOnce dump;
  dump.SetPath(dir / "screen.txt");
  ASSERT_TRUE(dump.wanted());
  EXPECT_TRUE(dump.Write(video, 0));
  ASSERT_EQ(unlink((dir / "screen.txt").c_str()), 0);
  EXPECT_TRUE(dump.Write(video, 0));
  EXPECT_NE(access((dir / "screen.txt").c_str(), F_OK), 0);
}

TEST(ScreenDumpOnce, AFailureIsToldAndNoSettingWritesNothing) {
  dos::testing::TempDir dir;
  pc::TextVideo video;
  ScreenDumpOnce dump;
  dump.SetPath(dir / "missing/screen.txt");
  EXPECT_FALSE(dump.Write(video, 0));
  ScreenDumpOnce none;
  EXPECT_FALSE(none.wanted());
  EXPECT_TRUE(none.Write(video, 0));
}

}  // namespace
}  // namespace host
