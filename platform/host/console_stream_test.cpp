// The attach side's split of the door's stream: drawing passed on, announcements taken out.
#include "platform/host/console_stream.h"

#include <gtest/gtest.h>

#include "platform/host/console_viewer.h"

namespace host {
namespace {

// Feeds the pieces one after the other; the terminal's bytes, with "|rows=N|" where an
// announcement was taken.
std::string Split(std::initializer_list<std::string_view> pieces) {
  ConsoleStream stream;
  std::string shown;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      piece.remove_prefix(stream.Feed(piece, shown));
      if (auto rows = stream.TakeRows()) shown += "|rows=" + std::to_string(*rows) + "|";
    }
  }
  return shown;
}

TEST(ConsoleStream, AnnouncementsOutDrawingThrough) {
  std::string hello = ConsoleRowsAnnouncement(25);
  EXPECT_EQ(Split({hello + "\x1b[?7l\x1b[2Jab"}), "|rows=25|\x1b[?7l\x1b[2Jab");
  EXPECT_EQ(Split({"x\x1b[1;1H", ConsoleRowsAnnouncement(50), "y"}), "x\x1b[1;1H|rows=50|y");
  // Split anywhere, even between ESC and its next byte.
  EXPECT_EQ(Split({"\x1b", "_doorkit-console ro", "ws=50\x1b", "\\\x1b", "[0m"}),
            "|rows=50|\x1b[0m");
  EXPECT_EQ(Split({"\x1b\x1b[0m"}), "\x1b\x1b[0m");
  // Another APC string is dropped; a bell passes.
  EXPECT_EQ(Split({"\x1b_other\x1b\\\a"}), "\a");
  EXPECT_EQ(Split({"\x1b_doorkit-console rows=\x1b\\z"}), "z");
}

}  // namespace
}  // namespace host
