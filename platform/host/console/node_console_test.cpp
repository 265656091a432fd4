// One run's console: opened at its node's path once, left to another running door that
// answers there, and a malformed pattern told apart as the setting's own fault.
#include "platform/host/console/node_console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/temp_dir_for_tests.h"

namespace host {
namespace {

double Now() {
  return 0;
}

struct NodeConsoleTest : ::testing::Test {
  dos::testing::TempDir dir;
  pc::TextVideo video;
  NodeConsole console{video, Now};
};

TEST_F(NodeConsoleTest, OpensAtTheNodesPathOnceAndRemovesItAtTheEnd) {
  bool fatal = true;
  EXPECT_EQ(console.Open(dir / "console.%n", 3, fatal), "");
  EXPECT_FALSE(fatal);
  ConsoleServer* server = console.server();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(access((dir / "console.3").c_str(), F_OK), 0);
  EXPECT_EQ(console.Open(dir / "console.%n", 4, fatal), "");
  EXPECT_EQ(console.server(), server);
  EXPECT_NE(access((dir / "console.4").c_str(), F_OK), 0);
  console.Finish();
  EXPECT_NE(access((dir / "console.3").c_str(), F_OK), 0);
}

TEST_F(NodeConsoleTest, APathAnotherDoorAnswersOnLeavesTheRunWithoutAConsole) {
  NodeConsole other{video, Now};
  bool fatal = true;
  ASSERT_EQ(other.Open(dir / "console.1", 1, fatal), "");
  EXPECT_EQ(console.Open(dir / "console.1", 1, fatal),
            "DOORKIT_CONSOLE: " + (dir / "console.1") +
                " is in use by another running door; this run has no console");
  EXPECT_FALSE(fatal);
  EXPECT_EQ(console.server(), nullptr);
}

TEST_F(NodeConsoleTest, OnlyAMalformedPatternIsFatal) {
  bool fatal = false;
  const std::string pattern = dir / "console.%x";
  EXPECT_EQ(console.Open(pattern, 1, fatal),
            "DOORKIT_CONSOLE: \"" + pattern + "\" holds a % that is neither %n nor %%");
  EXPECT_TRUE(fatal);
  // A directory others may write is someone else's to hold: no console, and the run goes on.
  dir.MakeDir("open");
  ASSERT_EQ(chmod((dir / "open").c_str(), 0777), 0);
  EXPECT_EQ(console.Open(dir / "open/console.1", 1, fatal),
            "DOORKIT_CONSOLE: " + (dir / "open") +
                " is writable by other users (the socket belongs beside the board or in the "
                "user's runtime directory); this run has no console");
  EXPECT_FALSE(fatal);
  EXPECT_EQ(console.server(), nullptr);
}

}  // namespace
}  // namespace host
