/*
 * Checks the DOOR.SYS writer from both ends: its lines go through the kit's own parser and must
 * give back the call, and the file on disk is checked for its path, first bytes and number of line
 * ends. Values just out of range must throw BoardError.
 */
#include "tools/doorkit/local_drop_file.h"

#include <gtest/gtest.h>

#include "kit/core/drop_file.h"
#include "kit/testing/board_dir_fixture.h"
#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

// What the tool writes is what the kit reads back: a local node with the given caller.
TEST(LocalDropFile, TheKitReadsBackTheCallGiven) {
  LocalCall call;
  // The space after \xAB ends the hex escape; a hex digit there would be read as part of it.
  call.name = "Zo\xC3\xAB Caller";  // ë, written as the PC's 89h
  call.location = "Port Ellis";
  call.sysop = "Ted Sysop";
  call.node = 7;
  call.minutes = 42;
  call.security = 250;
  call.ansi = false;
  // The lowest value allowed: it must come back as 0, not be taken as missing.
  call.page_length = 0;
  kit::DropFileError error;
  const auto drop = kit::ParseDropFile("DOOR.SYS", LocalDoorSysLines(call), error);
  ASSERT_TRUE(drop) << kit::DropFileMessage("DOOR.SYS", error);
  EXPECT_EQ(drop->link, kit::DropLink::kLocal);
  EXPECT_EQ(drop->name, "Zo\x89 Caller");
  EXPECT_EQ(drop->location, "Port Ellis");
  EXPECT_EQ(drop->sysop, "Ted Sysop");
  EXPECT_EQ(drop->node, 7);
  EXPECT_EQ(drop->seconds_left, 42 * 60);
  EXPECT_EQ(drop->security, 250);
  EXPECT_FALSE(drop->ansi);
  EXPECT_EQ(drop->page_length, 0);
}

TEST(LocalDropFile, WrittenWithCrLfAndValuesOutOfRangeRefused) {
  kit::testing::BoardDir dir;
  const std::string path = WriteLocalDoorSys(dir.dir(), LocalCall{});
  EXPECT_EQ(path, dir.dir() + "/DOOR.SYS");
  const auto bytes = dir.Read("DOOR.SYS");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 7), "COM0:\r\n");
  // The last line has its line end too, so 52 lines give 52 line feeds.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 52);

  LocalCall bad;
  bad.node = 226;
  EXPECT_THROW(LocalDoorSysLines(bad), BoardError);
  // Back to the defaults, so that the security value alone causes the second throw.
  bad = LocalCall{};
  bad.security = -1;
  EXPECT_THROW(LocalDoorSysLines(bad), BoardError);
}

}  // namespace
}  // namespace doorkit
