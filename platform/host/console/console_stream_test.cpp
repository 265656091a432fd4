// The attach side's split of the door's stream: drawing passed on, announcements taken out.
#include "platform/host/console/console_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/console/console_page_event.h"
#include "platform/host/console/console_viewer.h"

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

// What an impostor at the socket might send: titles, clipboard writes, device strings,
// queries, charset switches, C1 controls; none of it reaches the terminal, split or not,
// and the drawing around it does.
TEST(ConsoleStream, ControlStringsAndForeignEscapesAreDropped) {
  struct Case {
    std::string_view in, shown;
  } cases[] = {
      {"a\x1b]52;c;c2VjcmV0\ab", "ab"},         // OSC 52 ended by BEL
      {"a\x1b]0;pwned\x1b\\b", "ab"},           // OSC 0 ended by ST
      {"a\x1bP+q544e\x1b\\b", "ab"},            // DCS
      {"a\x1b^pm\x1b\\\x1bXsos\x1b\\b", "ab"},  // PM, SOS
      {"a\x1b[21t\x1b[6n\x1b[>cb", "ab"},       // window report, cursor and device queries
      {"a\x1b[1;31mb\x1b[2J\x1b[?25l", "a\x1b[1;31mb\x1b[2J\x1b[?25l"},  // drawing
      {"a\x1b(0\x1b"
       "c\x0e\x7f\x05"
       "b",
       "ab"},  // charset, reset, SO, DEL, ENQ
      {"a\xc2\x9d"
       "0;t\xc2\x9c"
       "b\xc2\xa0",
       "a0;tb\xc2\xa0"},                                     // C1 OSC and ST out, NBSP in
      {"\xe2\x95\xab\r\n\b\t\a", "\xe2\x95\xab\r\n\b\t\a"},  // a glyph, the controls
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split({c.in}), c.shown) << c.in;
    std::string cut;  // one byte at a time
    ConsoleStream stream;
    for (char b : c.in) stream.Feed(std::string_view(&b, 1), cut);
    EXPECT_EQ(cut, c.shown) << c.in;
  }
  // A CSI that never ends is given up at its bound.
  EXPECT_EQ(Split({"\x1b[" + std::string(100, '1') + "mz"}), std::string(100 - 31, '1') + "mz");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// Feeds the pieces; the page events taken, one line each, in order.
std::vector<std::string> PageEvents(std::initializer_list<std::string_view> pieces) {
  ConsoleStream stream;
  std::vector<std::string> events;
  std::string shown;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      piece.remove_prefix(stream.Feed(piece, shown));
      if (auto e = stream.TakePageEvent())
        events.push_back(e->paging ? "start " + e->reason : "end");
    }
  }
  events.push_back(shown);
  return events;
}

TEST(ConsoleStream, PageEventsAreTakenOutWithTheReasonAsTyped) {
  using V = std::vector<std::string>;
  const std::string start = ConsolePageStart("need \x81 help");
  EXPECT_EQ(start, "\x1b_doorkit-console page=start reason=need \xc3\xbc help\x1b\\");
  EXPECT_EQ(ConsolePageEnd(), "\x1b_doorkit-console page=end\x1b\\");
  EXPECT_EQ(PageEvents({"a", start, "b", ConsolePageEnd(), "c"}),
            (V{"start need \xc3\xbc help", "end", "abc"}));
  // Split inside the reason; controls typed in it never reach the stream.
  const std::string odd = ConsolePageStart("x\x1b\\y\x07z");
  EXPECT_EQ(odd, "\x1b_doorkit-console page=start reason=x\\yz\x1b\\");
  EXPECT_EQ(PageEvents({odd.substr(0, 40), odd.substr(40)}), (V{"start x\\yz", ""}));
  // The longest reason: 38 characters of three UTF-8 bytes each.
  const std::string longest = ConsolePageStart(std::string(38, '\xC4'));
  std::string rule;
  for (int i = 0; i < 38; ++i) rule += "\xe2\x94\x80";
  EXPECT_EQ(PageEvents({longest}), (V{"start " + rule, ""}));
  // Not ours: other words, or longer than any page event.
  EXPECT_EQ(PageEvents({"\x1b_doorkit-console page=later\x1b\\"}), V{""});
  EXPECT_EQ(
      PageEvents({"\x1b_doorkit-console page=start reason=" + std::string(200, 'a') + "\x1b\\"}),
      V{""});
}

}  // namespace
}  // namespace host
