// The line flag auto: parsed beside telnet and utf8, and the UTF-8 translation a line
// takes on at the door's word.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/line/line_fd.h"
#include "platform/host/line/line_spec.h"
#include "platform/host/line/utf8_filter.h"
#include "platform/testing/line_test_util.h"

namespace host {
namespace {

using testing::ReadFor;
using testing::SocketPair;
using testing::WriteAll;

TEST(LineAuto, ParsedBesideTelnetAndRefusedWithUtf8OrRaw) {
  std::string error;
  auto spec = ParseLineSpec("stdio,telnet,auto", error);
  ASSERT_TRUE(spec) << error;
  EXPECT_TRUE(spec->flags.auto_utf8);
  EXPECT_TRUE(spec->flags.telnet);
  EXPECT_FALSE(spec->flags.utf8);
  EXPECT_FALSE(ParseLineSpec("stdio,auto,utf8", error));
  EXPECT_NE(error.find("auto cannot go with utf8"), std::string::npos) << error;
  EXPECT_FALSE(ParseLineSpec("stdio,raw,auto", error));
  EXPECT_NE(error.find("raw cannot"), std::string::npos) << error;
}

// The flush matters: a lone byte would otherwise stay in the line's buffer, waiting for later
// pumps to find the flush delay over.
void Send(pc::HostLine& line, std::string_view bytes) {
  for (char c : bytes) line.Transmit(static_cast<std::uint8_t>(c));
  line.Flush();
}

TEST(LineAuto, TheStandbyTranslationStartsWhenTheDoorSaysSo) {
  SocketPair s;
  FdLine line(s.door(), s.door(), FdLine::Ownership::kBorrowed);
  EXPECT_FALSE(line.ProbesCharset());
  // A standby filter is only held, not yet among the line's filters, so the 82h sent next reaches
  // the far end unchanged.
  line.SetStandbyUtf8(std::make_unique<Utf8Filter>(Utf8Filter::Keys::kAsPc));
  EXPECT_TRUE(line.ProbesCharset());
  Send(line, "\x82");
  EXPECT_EQ(ReadFor(s.far(), 1), "\x82");
  // This moves the standby filter to the front of the line's filters, where it works in both
  // directions: 82h, the PC's e acute, leaves as C3h A9h, and that pair comes back as the single
  // byte 82h.
  line.TurnOnUtf8();
  EXPECT_FALSE(line.ProbesCharset());
  Send(line, "\x82");
  EXPECT_EQ(ReadFor(s.far(), 2), "\xc3\xa9");
  WriteAll(s.far(), "\xc3\xa9");
  std::string got;
  // Ends at the first byte the door gets, or after 200 sleeps of 5 ms, about a second, so a byte
  // that never comes fails the comparison below rather than hanging the test.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    line.NoteReadable();
    line.Pump();
    while (line.ByteWaiting()) got.push_back(static_cast<char>(line.TakeByte()));
    if (got.empty()) usleep(5000);
  }
  EXPECT_EQ(got, "\x82");
}

}  // namespace
}  // namespace host
