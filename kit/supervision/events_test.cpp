/*
 * Drives RunEvents and EventAction through the door state they share. RunEvents is given an
 * EVENTS.3 file in a temporary directory and judged by the NextEvent it leaves; EventAction is
 * given a NextEvent set by hand and judged by the border, the tones, the screen and the logoff
 * flag. The fixture must name the node, the directories and the clock before either call, because
 * the file path and the choice of line depend on them. The last test uses no file and checks the
 * fixed-width text built from NextEvent.
 */
#include "kit/supervision/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/event_text.h"
#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

using testing::ScreenText;

// Beep starts one tone for each count, so the number of entries is the number of beeps; the end of
// a tone adds nothing to that.
struct ToneLog : pc::SoundSink {
  void ToneOn(unsigned hz) override { tones.push_back(hz); }
  void ToneOff() override {}
  std::vector<unsigned> tones;
};

struct EventsTest : ::testing::Test {
  EventsTest() {
    // Distance measures to second 59 of a line's minute, so at 12:00:30 a 12:00 line still lies
    // ahead and would win; the comparison with the current HH:MM is what keeps it out.
    door.clock.Set({2026, 12, 22, 12, 0, 30, 0});
    door.run.config.SetStr(BoardConfig::kSystemDir, dir.path());
    door.run.config.SetStr(BoardConfig::kTextDir.At(2), dir.path() + "/text2");
    door.run.info.SetU8(DoorInfo::kNode, 3);  // the events file follows the door record's node
    door.run.info.SetU8(DoorInfo::kLanguage, 2);
    door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
    // Differs from the record's node: a path built from NodeNumber would name EVENTS.1, which no
    // test writes, and NextEvent would stay unchanged.
    door.run.NodeNumber = 1;
    door.machine.speaker.AttachSink(&tones);
    testing::GiveTime(door.run, 3600);
    // An event that already ran, so the next one chosen is plain to see.
    state().LastEvent = {"xx:xx", 0, ""};
    // ApplyLine writes into this record in place, so whatever a line does not set keeps these
    // values: RESET takes no argument and leaves "before".
    state().NextEvent = {"07:00", 0x11, "before"};
  }
  DoorState& state() { return door.run.state(); }
  void Events(const std::string& lines) { dir.Write("EVENTS.3", lines); }

  dos::testing::TempDir dir;
  kit::testing::TestDoor door;
  ToneLog tones;
};

struct ChoiceCase {
  const char* name;
  std::string lines;
  std::string time;  // NextEvent afterwards
  int action;
  std::string argument;
};

class EventChoice : public EventsTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The three fields are compared apart because ApplyLine sets them apart: the time for any second
// word, the action for a known keyword, the argument for a keyword that takes one.
TEST_P(EventChoice, PicksTheSoonestLineAtLeastAMinuteAhead) {
  const ChoiceCase& c = GetParam();
  Events(c.lines);
  RunEvents(door.run);
  EXPECT_EQ(state().NextEvent.time.str(), c.time);
  // The last keyword gives the code while the flags carry over. In RUN door LOGOFF, RUN sets 10h,
  // then LOGOFF clears it and sets 20h, so the byte is 20h | 09h = 29h; TYPE news OFFHOOK gives
  // 20h | 80h = A0h.
  EXPECT_EQ(state().NextEvent.action, c.action);
  EXPECT_EQ(state().NextEvent.argument.str(), c.argument);
}

// The clock reads 12:00:30; NextEvent was 07:00, action 11h, argument "before".
INSTANTIATE_TEST_SUITE_P(
    Lines, EventChoice,
    ::testing::Values(
        ChoiceCase{"SoonestAhead", "12:05 BEEP 2\r\n12:30 RESET\r\n12:01 TYPE NEWS\r\n", "12:01",
                   0x26, "NEWS"},
        ChoiceCase{"CurrentMinuteNeverChosen", "12:00 BEEP 1\r\n13:00 RESET\r\n", "13:00", 0x11,
                   "before"},
        ChoiceCase{"MinuteBeforeNowIsFurthest", "11:59 BEEP 1\r\n12:00 RESET\r\n", "11:59", 0x08,
                   "1"},
        ChoiceCase{"WrapsPastMidnight", "11:00 BEEP 1\r\n00:15 BEEP 2\r\n", "00:15", 0x08, "2"},
        ChoiceCase{"LaterLineWinsATie", "13:00 BEEP 1\r\n13:00 BEEP 2\r\n", "13:00", 0x08, "2"},
        ChoiceCase{"OneDigitHourOnlyWhenNothingElse", "9:30 BEEP 3\r\n", "9:30", 0x08, "3"},
        ChoiceCase{"OneDigitHourLosesToAWellFormedLine", "13:00 RESET\r\n9:30 BEEP 3\r\n", "13:00",
                   0x11, "before"},
        ChoiceCase{"TimesTheClockNeverShowsAreNoCandidates",
                   "24:00 BEEP 1\r\n12:60 BEEP 1\r\nab:cd BEEP 1\r\n12-30 BEEP 1\r\n", "07:00",
                   0x11, "before"},
        ChoiceCase{"UnknownWordsSetOnlyTheTime", "13:00 DANCE all night\r\n", "13:00", 0x11,
                   "before"},
        ChoiceCase{"TimeAloneChangesNothing", "13:00\r\n", "07:00", 0x11, "before"},
        ChoiceCase{"CommentLinesAreSkipped", ";12:01 BEEP 1\r\n13:00 BEEP 2\r\n", "13:00", 0x08,
                   "2"},
        ChoiceCase{"BlankBeforeTheSemicolonIsNoComment", " ;13:00 BEEP 4\r\n", ";13:0", 0x08, "4"},
        ChoiceCase{"KeywordsInAnyCaseLastOneSetsTheCode", "13:00 type news offhook\r\n", "13:00",
                   0xA0, "news"},
        ChoiceCase{"FlagsCarryOverBetweenKeywords", "13:00 RUN door LOGOFF\r\n", "13:00", 0x29,
                   "door"},
        ChoiceCase{"ArgumentCutTo30", "13:00 TYPE " + std::string(40, 'n') + "\r\n", "13:00", 0x26,
                   std::string(30, 'n')},
        ChoiceCase{"LfOnlyLines", "12:45 BEEP 1\n12:40 BEEP 2\n", "12:40", 0x08, "2"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EventsTest, EachKeywordAloneGivesItsActionByte) {
  struct Case {
    const char* keyword;
    int action;
  } cases[] = {{"RESET", 0x11},   {"OFFHOOK", 0x80}, {"LOGOFF", 0x29}, {"ONHOOK", 0x40},
               {"RUNDOOR", 0x23}, {"RUN", 0x17},     {"TYPE", 0x26},   {"CDPLAY", 0x04},
               {"CDSTOP", 0x05},  {"BEEP", 0x08}};
  for (const Case& c : cases) {
    // The action starts at 0 in each round, so a byte left by the keyword before cannot pass for
    // this one's.
    state().NextEvent = {"07:00", 0, ""};
    Events(std::string("13:00 ") + c.keyword + " arg\r\n");
    RunEvents(door.run);
    EXPECT_EQ(state().NextEvent.action, c.action) << c.keyword;
  }
}

// 12:05 is the nearer line, but ChooseLine passes over a time equal to LastEvent.time. The
// fixture's "xx:xx" equals no clock time, which keeps this rule out of the other tests.
TEST_F(EventsTest, LastEventTimeIsNeverChosenAgain) {
  state().LastEvent = {"12:05", 0x08, "2"};
  Events("12:05 BEEP 2\r\n12:30 RESET\r\n");
  RunEvents(door.run);
  EXPECT_EQ(state().NextEvent.time, "12:30");
}

// RunEvents returns before it opens the file, so a missing file is no run-time error.
TEST_F(EventsTest, MissingFileChangesNothing) {
  RunEvents(door.run);
  EXPECT_EQ(state().NextEvent.time, "07:00");
  EXPECT_EQ(state().NextEvent.argument, "before");
}

TEST_F(EventsTest, BeepEventBeepsItsCount) {
  state().NextEvent = {"08:15", 0x08, "3"};
  EventAction(door.run);
  EXPECT_EQ(tones.tones, (std::vector<unsigned>{1000, 1000, 1000}));
  EXPECT_EQ(door.machine.video.border(), 4);
  EXPECT_EQ(state().LastEvent.time, "08:15");

  tones.tones.clear();
  // Text that is no number gives no count above zero, so the loop in Beep does not run.
  state().NextEvent = {"08:16", 0x08, "x"};
  EventAction(door.run);
  EXPECT_TRUE(tones.tones.empty());
}

// EventAction turns the border red first, and its last branch turns it black again for actions
// without bit 04h. RUNDOOR, 23h, lacks that bit and goes black; RUN, 17h, has it and stays red,
// its No flag having kept it out of the TYPE branch.
TEST_F(EventsTest, BorderStaysRedOnlyForEventsWithADoorShare) {
  struct Case {
    int action;
    int border;
  } cases[] = {{0x11, 0}, {0x80, 0}, {0x40, 0}, {0x23, 0}, {0x17, 4},
               {0x04, 4}, {0x05, 4}, {0x29, 4}, {0x08, 4}};
  for (const Case& c : cases) {
    state().NextEvent = {"13:00", static_cast<std::uint8_t>(c.action), "0"};
    EventAction(door.run);
    EXPECT_EQ(door.machine.video.border(), c.border) << std::hex << c.action;
  }
}

TEST_F(EventsTest, LogoffEventOnlyMarksTheLogoff) {
  state().NextEvent = {"13:00", 0x29, ""};
  EventAction(door.run);
  EXPECT_TRUE(state().ForcedLogoffPending);
}

TEST_F(EventsTest, TypeEventShowsTheFileOfTheCallersLanguage) {
  dir.MakeDir("text2");
  dir.Write("text2/NEWS.ASC", "Board news today\r\n");
  state().NextEvent = {"23:00", 0x26, "NEWS"};
  EventAction(door.run);
  EXPECT_NE(ScreenText(door.machine).find("Board news today"), std::string::npos);
  EXPECT_EQ(door.machine.video.border(), 4);
}

// 36h is TYPE with both flags set. The branch that shows a file wants the Yes flag and no No flag,
// so nothing appears although the file exists.
TEST_F(EventsTest, TypeWithTheNoFlagShowsNothing) {
  dir.MakeDir("text2");
  dir.Write("text2/NEWS.ASC", "Board news today\r\n");
  state().NextEvent = {"23:00", 0x36, "NEWS"};
  EventAction(door.run);
  EXPECT_EQ(ScreenText(door.machine).find("Board news"), std::string::npos);
}

struct TextCase {
  EventRecord event;
  std::string text;
};

// The text has fixed columns: 36 for time and action, 7 for the hook, a blank and 6 for the flag,
// 50 in all. A 30-character door name is cut to 18, since "01:02 Online Door " already takes 18 of
// the 36.
TEST(NextEventText, IsFiftyCharactersForEveryCodeAndFlag) {
  // Takes at most 36 characters: the subtraction is unsigned and would wrap for a longer text.
  auto fit = [](std::string s) { return s.append(36 - s.size(), ' '); };
  const TextCase cases[] = {
      {{"00:00", 0x01, ""}, fit("00:00 BBS Reset ") + "  -    " + " " + " Both "},
      {{"12:00", 0x80, ""}, fit("12:00 No Event ") + "Offhook" + " " + " Both "},
      {{"12:00", 0xC0, ""}, fit("12:00 No Event ") + "Offhook" + " " + " Both "},
      {{"12:00", 0x40, ""}, fit("12:00 No Event ") + "Onhook " + " " + " Both "},
      {{"01:02", 0x12, ""}, fit("01:02 Exit BBS ") + "  -    " + " " + " No   "},
      {{"01:02", 0x23, "DOOR"}, fit("01:02 Online Door DOOR ") + "  -    " + " " + " Yes  "},
      {{"01:02", 0x34, "7"}, fit("01:02 Cd Start Track:7 ") + "  -    " + " " + " Yes  "},
      {{"01:02", 0x05, ""}, fit("01:02 Cd Stop") + "  -    " + " " + " Both "},
      {{"23:00", 0x26, "NEWS"}, fit("23:00 Type NEWS ") + "  -    " + " " + " Yes  "},
      {{"01:02", 0x17, "DOOR"}, fit("01:02 Offline Door DOOR ") + "  -    " + " " + " No   "},
      {{"08:15", 0x08, "3"}, fit("08:15 Beep 3 ") + "  -    " + " " + " Both "},
      {{"01:02", 0x29, ""}, fit("01:02 Forced Logoff ") + "  -    " + " " + " Yes  "},
      {{"01:02", 0x0A, "X"}, std::string(36, ' ') + "  -    " + " " + " Both "},
      {{"01:02", 0x8F, "X"}, std::string(36, ' ') + "Offhook" + " " + " Both "},
      {{"01:02", 0x23, std::string(30, 'd')},
       "01:02 Online Door " + std::string(18, 'd') + "  -    " + " " + " Yes  "},
  };
  for (const TextCase& c : cases) {
    kit::testing::TestDoor door;
    door.run.state().NextEvent = c.event;
    text::Str got = NextEventText(door.run);
    EXPECT_EQ(got.str(), c.text) << std::hex << int(c.event.action);
    EXPECT_EQ(got.size(), 50u);
  }
}

}  // namespace
}  // namespace kit
