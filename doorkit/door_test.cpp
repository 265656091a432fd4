#include "doorkit/door.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/testing/test_door.h"
#include "platform/testing/screen_text.h"

namespace kit {
namespace {

// The one header gives a door its calls; a text argument takes a literal, a std::string
// and a std::string_view as they are (an overload beside text::Str's would make the
// literal ambiguous, and this would not build).
TEST(DoorHeader, TextArgumentsTakeLiteralsStringsAndViewsAsTheyAre) {
  testing::TestDoor door;
  door.run.info.SetBool(DoorInfo::kLocalOnly, true);
  const std::string two = "two ";
  const std::string_view three = "three ";
  PrintPlain(door.run, "one ");
  PrintPlain(door.run, two);
  PrintPlain(door.run, three);
  PrintPlain(door.run, text::FromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(pc::testing::ScreenRow(door.machine.video, 1).substr(0, 18), "one two three caf\x82");
}

}  // namespace
}  // namespace kit
