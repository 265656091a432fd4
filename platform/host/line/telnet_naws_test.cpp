// The telnet window size: asked only when the door wants it, the client's reports read
// (a resize, a doubled 255 included), a refusal told apart, and an unasked offer still
// refused as before.
#include "platform/host/line/telnet_naws.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/line/telnet_filter.h"

namespace host {
namespace {

using State = pc::LineWindow::State;

const std::string kDoNaws = "\xff\xfd\x1f", kDontNaws = "\xff\xfe\x1f";
const std::string kWillNaws = "\xff\xfb\x1f", kWontNaws = "\xff\xfc\x1f";

std::string Report(std::string size) {
  return "\xff\xfa\x1f" + size + "\xff\xf0";
}

struct Far {
  TelnetFilter filter;
  std::string door, wire;
  void Feed(const std::string& bytes) { filter.FromWire(bytes, door, wire); }
  std::string TakeWire() { return std::exchange(wire, {}); }
};

TEST(TelnetNaws, AskedOnceTheClientsReportsAndResizesAreKept) {
  Far f;
  EXPECT_EQ(f.filter.Window().state, State::kUnasked);
  f.filter.AskWindowSize(f.wire);
  f.filter.AskWindowSize(f.wire);
  EXPECT_EQ(f.TakeWire(), kDoNaws);
  EXPECT_EQ(f.filter.Window().state, State::kAsked);
  // The agreement gets no answer; the report may come split anywhere.
  const std::string report = Report(std::string("\x00\x50\x00\x18", 4));
  f.Feed(kWillNaws + "ab" + report.substr(0, 5));
  f.Feed(report.substr(5) + "c");
  EXPECT_EQ(f.TakeWire(), "");
  EXPECT_EQ(f.door, "abc");
  pc::LineWindow w = f.filter.Window();
  EXPECT_EQ(w.state, State::kKnown);
  EXPECT_EQ(w.columns, 80);
  EXPECT_EQ(w.rows, 24);
  f.Feed(Report(std::string("\x01\x00\x00\xff\xff", 5)));
  w = f.filter.Window();
  EXPECT_EQ(w.columns, 256);
  EXPECT_EQ(w.rows, 255);
}

TEST(TelnetNaws, ARefusalIsToldAndNotAnswered) {
  Far f;
  f.filter.AskWindowSize(f.wire);
  f.TakeWire();
  f.Feed(kWontNaws);
  EXPECT_EQ(f.filter.Window().state, State::kRefused);
  EXPECT_EQ(f.TakeWire(), "");
}

TEST(TelnetNaws, AClientThatAgreedAndTurnsItOffIsAnsweredOnce) {
  Far f;
  f.filter.AskWindowSize(f.wire);
  f.Feed(kWillNaws + Report(std::string("\x00\x50\x00\x19", 4)));
  f.TakeWire();
  f.Feed(kWontNaws + kWontNaws);
  EXPECT_EQ(f.TakeWire(), kDontNaws);
  // The size last reported still stands.
  EXPECT_EQ(f.filter.Window().columns, 80);
}

TEST(TelnetNaws, UnaskedTheOfferIsRefusedAsAlways) {
  Far f;
  f.Feed(kWillNaws);
  EXPECT_EQ(f.TakeWire(), kDontNaws);
  f.Feed(kDoNaws);
  EXPECT_EQ(f.TakeWire(), "\xff\xfc\x1f");
  EXPECT_EQ(f.filter.Window().state, State::kUnasked);
}

TEST(TelnetNaws, AReportOfTheWrongLengthIsNone) {
  Far f;
  f.filter.AskWindowSize(f.wire);
  f.Feed(kWillNaws + Report(std::string("\x00\x50\x00", 3)) +
         Report(std::string("\x00\x50\x00\x19\x00", 5)));
  EXPECT_EQ(f.filter.Window().state, State::kAsked);
}

}  // namespace
}  // namespace host
