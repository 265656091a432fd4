#include "kit/files/display_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/comm/comm.h"
#include "kit/comm/shutdown.h"
#include "kit/output/output.h"
#include "kit/testing/serial_door.h"
#include "kit/testing/test_door.h"
#include "kit/testing/wait_testing.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

using testing::ScreenRow;
using testing::ScreenText;

struct DisplayTest : ::testing::Test {
  DisplayTest() {
    door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
    door.run.info.SetStr(DoorInfo::kAccessGroup, "12");
    door.run.info.SetU8(DoorInfo::kPageLength, 24);
    // A key wait with no key ends the run (inactivity) instead of spinning for ever.
    door.machine.AttachWaiter(&waiter);
    testing::GiveTime(door.run, 3600);
  }
  void Mode(const char* mode) { door.run.info.SetStr(DoorInfo::kGraphicsMode, mode); }
  text::Str Path(const std::string& name) { return text::Str(dir.path() + "\\" + name); }
  bool Shows(const std::string& s) { return ScreenText(door.machine).find(s) != std::string::npos; }
  DoorState& state() { return door.run.state(); }

  dos::testing::TempDir dir;
  kit::testing::TestDoor door;
  // Must stay declared after door, because members are built in order and this one is built from
  // door.clock.
  testing::ClockAdvancingWaiter waiter{door.clock, 1000};
};

struct ChoiceCase {
  const char* name;
  std::vector<std::string> files;  // each file holds its own name as its text
  const char* mode;
  const char* path;
  bool plain;
  const char* shown;  // the file whose text is on the screen, or "" for none
};

class FileChoice : public DisplayTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Each file's text is its own name in angle brackets, so the screen tells which file was opened,
// and counting "<" tells whether more than one was shown.
TEST_P(FileChoice, ShowsTheVariantForTheCaller) {
  const ChoiceCase& c = GetParam();
  for (const std::string& f : c.files) dir.Write(f, "<" + f + ">\r\n");
  Mode(c.mode);
  bool opened =
      c.plain ? DisplayFilePlain(door.run, Path(c.path)) : DisplayFile(door.run, Path(c.path));
  std::string screen = ScreenText(door.machine);
  // The return value must agree with the screen: true exactly when the case names a file.
  EXPECT_EQ(opened, *c.shown != 0);
  if (*c.shown) {
    EXPECT_NE(screen.find(std::string("<") + c.shown + ">"), std::string::npos);
  }
  // Exactly one file's text is shown.
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '<'), *c.shown ? 1 : 0);
}

const std::vector<std::string> kAllThree = {"CHATEND.PCB", "CHATEND.ANS", "CHATEND.ASC"};

// The choice runs in two steps, and the cases pin down their order. GroupTestIgnoresTheMode shows
// the consequence: NEWS12.ASC exists, so NEWSALL becomes NEWS12; there is no NEWS12.PCB, so the
// ANS mode gives NEWS12.ANS, which does not exist. Nothing is shown, although NEWSALL.ANS is
// there. READ.ME already has a dot in its last component, so no extension is added, not even for
// the existing READ.ME.PCB.
INSTANTIATE_TEST_SUITE_P(
    Variants, FileChoice,
    ::testing::Values(
        ChoiceCase{"PcbForAnsCaller", kAllThree, "ANS", "CHATEND", false, "CHATEND.PCB"},
        ChoiceCase{"PcbForAscCaller", kAllThree, "ASC", "CHATEND", false, "CHATEND.PCB"},
        ChoiceCase{"AnsWithoutPcb",
                   {"CHATEND.ANS", "CHATEND.ASC"},
                   "ANS",
                   "CHATEND",
                   false,
                   "CHATEND.ANS"},
        ChoiceCase{"AscWithoutPcb",
                   {"CHATEND.ANS", "CHATEND.ASC"},
                   "ASC",
                   "CHATEND",
                   false,
                   "CHATEND.ASC"},
        ChoiceCase{"NoVariantOfTheMode", {"CHATEND.ANS"}, "ASC", "CHATEND", false, ""},
        ChoiceCase{"ExtensionGivenIsOpenedUnchanged",
                   {"READ.ME", "READ.ME.PCB"},
                   "ANS",
                   "READ.ME",
                   false,
                   "READ.ME"},
        ChoiceCase{"GroupFileWhenAnyVariantExists",
                   {"NEWSALL.ANS", "NEWS12.ASC", "NEWS12.PCB"},
                   "ANS",
                   "NEWSALL",
                   false,
                   "NEWS12.PCB"},
        ChoiceCase{
            "GroupTestIgnoresTheMode", {"NEWSALL.ANS", "NEWS12.ASC"}, "ANS", "NEWSALL", false, ""},
        ChoiceCase{"AllFileWithoutGroupFile",
                   {"NEWSALL.ANS", "NEWS13.ANS"},
                   "ANS",
                   "NEWSALL",
                   false,
                   "NEWSALL.ANS"},
        ChoiceCase{"AllInSmallLetters", {"NEWS12.ANS"}, "ANS", "newsall", false, "NEWS12.ANS"},
        ChoiceCase{"PlainKeepsTheAllFile",
                   {"NEWSALL.ASC", "NEWS12.ASC"},
                   "ASC",
                   "NEWSALL",
                   true,
                   "NEWSALL.ASC"},
        ChoiceCase{"PlainTakesTheGroupFileOnlyWithoutAllFile",
                   {"NEWS12.ASC"},
                   "ASC",
                   "NEWSALL",
                   true,
                   "NEWS12.ASC"},
        ChoiceCase{
            "PlainPrefersPcb", {"NOTIME.PCB", "NOTIME.ASC"}, "ASC", "NOTIME", true, "NOTIME.PCB"},
        ChoiceCase{"MissingFile", {}, "ANS", "NOTHERE", false, ""},
        ChoiceCase{"MissingFilePlain", {}, "ANS", "NOTHERE", true, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(DisplayTest, MissingFileStillSwitchesPagingOn) {
  state().PagingOn = false;
  state().LineCounter = 9;
  EXPECT_FALSE(DisplayFile(door.run, Path("NONE")));
  EXPECT_TRUE(state().PagingOn);
  // The counter restarts because paging went from off to on.
  EXPECT_EQ(state().LineCounter, 1);

  // Paging already on: the line count is left alone.
  state().LineCounter = 9;
  DisplayFile(door.run, Path("NONE"));
  EXPECT_EQ(state().LineCounter, 9);

  state().PagingOn = false;
  EXPECT_FALSE(DisplayFilePlain(door.run, Path("NONE")));
  EXPECT_TRUE(state().PagingOn);
  // The plain variant switches paging on too, but does not touch the line counter.
  EXPECT_EQ(state().LineCounter, 9);
}

// Line feeds are dropped and only a carriage return ends a line, so the file is one line. It runs
// to the end of the data, so no line end is printed and the cursor stays on row 1.
TEST_F(DisplayTest, LineFeedsAloneNeverEndALine) {
  dir.Write("LF.ASC", "one\ntwo\nthree\n");
  DisplayFile(door.run, Path("LF"));
  EXPECT_EQ(ScreenRow(door.machine, 1), "onetwothree");
  EXPECT_EQ(ScreenRow(door.machine, 2), "");
  EXPECT_EQ(door.machine.console.WhereY(), 1);
}

// The first line is empty and is the first, so it gets no line end. The third is empty as well,
// but by then something has been shown, so its line end is printed and leaves row 2 blank.
TEST_F(DisplayTest, EmptyLineInTheMiddleShowsButAnEmptyFirstLineDoesNot) {
  dir.Write("GAP.ASC", "\r\nfirst\r\n\r\nthird\r\n");
  DisplayFile(door.run, Path("GAP"));
  EXPECT_EQ(ScreenRow(door.machine, 1), "first");
  EXPECT_EQ(ScreenRow(door.machine, 2), "");
  EXPECT_EQ(ScreenRow(door.machine, 3), "third");
}

// After "b" and its carriage return the line feed is still unread, so the file is not yet at its
// end and one line end is printed. The next pass finds just that line feed, shows nothing and
// prints nothing more. In OPEN the data stops right after "b", so the cursor stays behind it.
TEST_F(DisplayTest, LastLineWithALineEndGetsOneLineEndAndWithoutNone) {
  dir.Write("END.ASC", "a\r\nb\r\n");
  dir.Write("OPEN.ASC", "a\r\nb");
  DisplayFile(door.run, Path("END"));
  EXPECT_EQ(door.machine.console.WhereY(), 3);
  EXPECT_EQ(door.machine.console.WhereX(), 1);
  DisplayFile(door.run, Path("OPEN"));
  EXPECT_EQ(ScreenRow(door.machine, 4), "b");
  EXPECT_EQ(door.machine.console.WhereY(), 4);
  EXPECT_EQ(door.machine.console.WhereX(), 2);
}

// The control-Z is not consumed, so the reader keeps reporting the end, and "also" gets no line
// end because the file already counts as ended.
TEST_F(DisplayTest, ControlZEndsTheFile) {
  dir.Write("EOF.ASC", "shown\r\nalso\x1ahidden\r\nnever\r\n");
  DisplayFile(door.run, Path("EOF"));
  EXPECT_EQ(ScreenRow(door.machine, 2), "also");
  EXPECT_FALSE(Shows("hidden"));
  EXPECT_FALSE(Shows("never"));
}

// The 600 characters go out as chunks of 255, 255 and 90; a line end between chunks would break
// the rows checked here.
TEST_F(DisplayTest, LongLineIsShownWholeWithOneLineEnd) {
  dir.Write("LONG.ASC", std::string(600, 'w') + "\r\nnext\r\n");
  DisplayFile(door.run, Path("LONG"));
  // 600 characters fill rows 1 to 7 and 40 columns of row 8; the next line follows.
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(ScreenRow(door.machine, row), std::string(80, 'w'));
  EXPECT_EQ(ScreenRow(door.machine, 8), std::string(40, 'w'));
  EXPECT_EQ(ScreenRow(door.machine, 9), "next");
}

// The chunks show in how codes are expanded: a code cut by a chunk boundary is no code.
TEST_F(DisplayTest, LongLineIsHandedOnIn255CharacterChunks) {
  Mode("ANS");
  // 253 dots and "@X" fill the first chunk of 255, so "1Fcut" starts the second and neither holds
  // a whole code. In the second line the code lies at characters 201 to 204, inside one chunk.
  dir.Write("CUT.ANS",
            std::string(253, '.') + "@X1Fcut\r\n" + std::string(200, '.') + "@X1Fwhole\r\n");
  DisplayFile(door.run, Path("CUT"));
  int cut_col = static_cast<int>(ScreenRow(door.machine, 4).find("cut")) + 1;
  ASSERT_GT(cut_col, 0);
  EXPECT_NE(door.machine.video.Attr(cut_col, 4), 0x1F);
  // The same code inside one chunk colours what follows.
  int whole_col = static_cast<int>(ScreenRow(door.machine, 7).find("whole")) + 1;
  ASSERT_GT(whole_col, 0);
  EXPECT_EQ(door.machine.video.Attr(whole_col, 7), 0x1F);
}

TEST_F(DisplayTest, EscStartsANewChunk) {
  // Without the break before ESC the code would straddle the 255 boundary.
  Mode("ANS");
  // 250 dots, the four bytes of the escape sequence and "@" would make 255 and cut the code after
  // "@". Because ESC flushes the dots first, the sequence and the code travel together in the
  // second chunk.
  dir.Write("ESC.ANS", std::string(250, '.') + "\x1b[0m@X1Fwhole\r\n");
  DisplayFile(door.run, Path("ESC"));
  EXPECT_FALSE(Shows("X1F"));
  std::string row4 = ScreenRow(door.machine, 4);
  int col = static_cast<int>(row4.find("whole")) + 1;
  ASSERT_GT(col, 0);
  EXPECT_EQ(door.machine.video.Attr(col, 4), 0x1F);
}

TEST_F(DisplayTest, CodesAreExpandedButNotInThePlainVariant) {
  Mode("ANS");
  dir.Write("CODE.ANS", "@X1Fblue\r\n");
  DisplayFile(door.run, Path("CODE"));
  EXPECT_EQ(ScreenRow(door.machine, 1), "blue");
  EXPECT_EQ(door.machine.video.Attr(1, 1), 0x1F);
  DisplayFilePlain(door.run, Path("CODE"));
  EXPECT_EQ(ScreenRow(door.machine, 2), "@X1Fblue");
}

// A line is read into a string of at most 255 characters, so of the 300 three rows of 80 and 15
// more appear, and the other 45 are lost. Unlike DisplayFile, this variant also ends a last line
// that has no line end in the file, which puts the cursor on row 6.
TEST_F(DisplayTest, PlainVariantCutsLongLinesAndEndsEveryLine) {
  dir.Write("P.ASC", std::string(300, 'p') + "\r\nlast");
  DisplayFilePlain(door.run, Path("P"));
  EXPECT_EQ(ScreenRow(door.machine, 4), std::string(15, 'p'));
  EXPECT_EQ(ScreenRow(door.machine, 5), "last");
  EXPECT_EQ(door.machine.console.WhereY(), 6);
}

// The abort flag is tested before the first line, after the file has been opened; the answer
// therefore says that the file exists, not that it was shown.
TEST_F(DisplayTest, DisplayAbortShowsNothingAndStillAnswersTrue) {
  dir.Write("X.ASC", "secret\r\n");
  state().DisplayAbort = true;
  EXPECT_TRUE(DisplayFile(door.run, Path("X")));
  EXPECT_TRUE(DisplayFilePlain(door.run, Path("X")));
  EXPECT_FALSE(Shows("secret"));
  EXPECT_TRUE(state().PagingOn);
}

TEST_F(DisplayTest, NoAtTheMorePromptStopsAfterTheCurrentLine) {
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "line" + std::to_string(i) + "\r\n";
  dir.Write("MANY.ASC", lines);
  door.run.info.SetU8(DoorInfo::kPageLength, 5);
  state().PagingOn = true;
  state().LineCounter = 1;
  // The answer is queued beforehand, because a prompt that finds no key would run the clock down
  // and end the run.
  for (char c : std::string("n\r")) door.machine.keyboard.Push(static_cast<std::uint8_t>(c), 0);
  DisplayFile(door.run, Path("MANY"));
  EXPECT_TRUE(Shows("line4"));
  EXPECT_FALSE(Shows("line5"));
  EXPECT_FALSE(state().StopDisplay);  // consumed by the display
}

// The flag is looked at after a line has been printed, so a stop already pending still lets line1
// through.
TEST_F(DisplayTest, StopFlagAlsoStopsThePlainVariant) {
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "line" + std::to_string(i) + "\r\n";
  dir.Write("MANY.ASC", lines);
  door.run.info.SetU8(DoorInfo::kPageLength, 5);
  state().PagingOn = true;
  state().LineCounter = 1;
  state().StopDisplay = true;
  DisplayFilePlain(door.run, Path("MANY"));
  EXPECT_TRUE(Shows("line1"));
  EXPECT_FALSE(Shows("line2"));
  EXPECT_FALSE(state().StopDisplay);
}

// The file is read in blocks and its lines cut into chunks from the blocks as they stand:
// the caller gets what the file's characters one by one, cut at every ESC, every 255
// characters and every line end, give (codes cut by a chunk's end are no codes), and the
// display looks for the caller once a chunk, also where chunks and lines cross a block.
TEST(DisplayFileBlocks, ChunksAreTheCharactersOneByOne) {
  std::string text = std::string(4090, '.') + "\x1b[0m" + std::string(249, '.') + "@X1Fcut\r\n";
  for (int i = 0; text.size() < 13000; ++i) {
    text += std::string(static_cast<std::size_t>(i * 37 % 300), ',') + "\x1b[1;3" +
            std::to_string(i % 8) + "m@X1" + std::to_string(i % 10) + "x\n" + "@USER" +
            (i % 3 ? "NAME@\r\n" : "\r\n\r\n");
  }
  text += "last\x1ahidden\r\n";
  dos::testing::TempDir dir;
  dir.Write("BLOCKS.ANS", text);
  auto door_with_looks = [](testing::SerialDoor& door, int& looks) {
    door.run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    door.run.info.SetStr(DoorInfo::kUserName, "Bob");
    door.run.state().PagingOn = false;
    door.run.host.caller_gone = [&looks] { return ++looks < 0; };
    door.TakeWire();
  };
  testing::SerialDoor shown, by_char;
  int shown_looks = 0, char_looks = 0;
  door_with_looks(shown, shown_looks);
  door_with_looks(by_char, char_looks);
  EXPECT_TRUE(DisplayFile(shown.run, text::Str(dir.path() + "\\BLOCKS.ANS")));

  // The same file character by character.
  std::string visible = text.substr(0, text.find('\x1a'));
  text::Str chunk;
  auto show = [&] {
    CallerLost(by_char.run);
    if (!chunk.empty()) Print(by_char.run, chunk);
    chunk.clear();
  };
  std::size_t at = 0;
  while (at < visible.size()) {
    for (char c; at < visible.size() && (c = visible[at++]) != '\r';) {
      if (c == '\n') continue;
      if (c == '\x1b') show();
      chunk.push_back(c);
      if (chunk.size() == text::Str::kCapacity) show();
    }
    show();
    if (at < visible.size()) PrintLn(by_char.run, "");
  }
  EXPECT_EQ(shown.TakeWire(), by_char.TakeWire());
  EXPECT_EQ(shown_looks, char_looks);
  EXPECT_GT(shown_looks, 100);
}

// The file's characters one by one as the display shows them: a chunk before every ESC,
// at 255 characters and at every line end, the caller looked for before each.
void ShowByCharacter(DoorRun& run, std::string_view visible) {
  text::Str chunk;
  auto show = [&] {
    if (CallerLost(run)) CloseDoor(run, 0, "Lost carrier", true);
    if (!chunk.empty()) Print(run, chunk);
    chunk.clear();
  };
  std::size_t at = 0;
  while (at < visible.size()) {
    for (char c; at < visible.size() && (c = visible[at++]) != '\r';) {
      if (c == '\n') continue;
      if (c == '\x1b') show();
      chunk.push_back(c);
      if (chunk.size() == text::Str::kCapacity) show();
    }
    show();
    if (at < visible.size()) PrintLn(run, "");
  }
}

// Lines of plain characters and escape sequences, whole in a block or across one, of
// chunks just below, at and above the 255 of a chunk, with the caller leaving at any look.
TEST(DisplayFileBlocks, PlainLinesAreTheCharactersOneByOne) {
  const std::string esc = "\x1b[1;3";
  std::string text;
  for (int i = 0; text.size() < 20000; ++i) {
    const auto n = static_cast<std::size_t>(i % 7 == 0 ? 252 + i % 5 : i * 13 % 90);
    switch (i % 6) {
      case 0:
        text += esc + "1m" + std::string(n, 'a') + "\r\n";
        break;
      case 1:
        text += std::string(n, 'b') + "\x1b[0m\x1b[1m\x1b[2m" + std::string(n % 9, 'c') + "\r\n";
        break;
      case 2:
        text += "\r\n\r\n" + esc + "2m" + std::string(n, 'd') + "\r";
        break;
      case 3:
        text += std::string(n, 'e') + "\n" + esc + "3m" + "\r\n";
        break;
      case 4:
        text += "\n\n" + std::string(n, 'f') + "\r\n";
        break;
      default:
        text += esc + "4m" + std::string(n, 'g') + esc + "5mh\r\n";
        break;
    }
  }
  dos::testing::TempDir dir;
  dir.Write("PLAIN.ANS", text);
  for (std::uint8_t kind : {testing::kUartDriver, testing::kFossilDriver}) {
    std::vector<int> gone_looks = {0, 137, 300, 1001};                  // 0: never
    for (int look = 1; look <= 24; ++look) gone_looks.push_back(look);  // the first lines
    for (int gone_at : gone_looks) {
      SCOPED_TRACE(std::string(kind == testing::kUartDriver ? "UART" : "FOSSIL") +
                   ", gone at look " + std::to_string(gone_at));
      struct Side {
        explicit Side(std::uint8_t kind) : door(kind, 38400) {}
        testing::SerialDoor door;
        int looks = 0;
        std::optional<int> code;
      };
      Side shown(kind), by_char(kind);
      for (Side* side : {&shown, &by_char}) {
        side->door.run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
        side->door.run.state().PagingOn = false;
        side->door.TakeWire();
        side->door.run.host.caller_gone = [side, gone_at] { return ++side->looks == gone_at; };
      }
      shown.code = testing::ExitCodeOf(
          [&] { DisplayFile(shown.door.run, text::Str(dir.path() + "\\PLAIN.ANS")); });
      by_char.code = testing::ExitCodeOf([&] { ShowByCharacter(by_char.door.run, text); });
      EXPECT_EQ(shown.code, by_char.code);
      EXPECT_EQ(shown.looks, by_char.looks);
      EXPECT_TRUE(shown.door.Wire() == by_char.door.Wire());
      EXPECT_EQ(ScreenText(shown.door.machine), ScreenText(by_char.door.machine));
    }
  }
}

// The display holds the caller's bytes of a block and sends them together; a caller who
// leaves in the middle still gets everything shown before, and the display notices within
// the block: at once for the host's word, by the block's end for the carrier.
TEST(DisplayFileBlocks, FarEndGoneMidDisplayGetsEverythingShownAndEndsTheRunSoon) {
  const std::string line = "\x1b[0m" + std::string(70, 'x');
  std::string text;
  while (text.size() < 256 * 1024) text += line + "\r\n";
  dos::testing::TempDir dir;
  dir.Write("LONG.ANS", text);
  constexpr int kLinesBefore = 300;                   // in the file's sixth block
  constexpr int kLooksBefore = 2 * kLinesBefore + 1;  // two chunks a line, the first empty
  const int looks_per_block = 2 * (4096 / static_cast<int>(line.size() + 2) + 1);
  for (std::uint8_t kind : {testing::kUartDriver, testing::kFossilDriver}) {
    for (bool carrier : {true, false}) {
      SCOPED_TRACE(std::string(kind == testing::kUartDriver ? "UART" : "FOSSIL") +
                   (carrier ? ", carrier drops" : ", the host says gone"));
      testing::SerialDoor door(kind, 38400);
      door.run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
      door.run.state().PagingOn = false;
      door.TakeWire();
      int looks = 0;
      bool gone = false;
      door.run.host.caller_gone = [&] {
        if (++looks == kLooksBefore) {
          if (carrier) door.line.SetCarrier(false);
          gone = !carrier;
        }
        return gone;
      };
      std::optional<int> code =
          testing::ExitCodeOf([&] { DisplayFile(door.run, text::Str(dir.path() + "\\LONG.ANS")); });
      EXPECT_EQ(code, 0);
      EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos);
      std::string shown;
      const std::string line_end = kind == testing::kUartDriver ? "\n\r" : "\r\n";
      for (int i = 0; i < kLinesBefore; ++i) shown += line + line_end;
      EXPECT_TRUE(door.Wire().starts_with(shown)) << door.Wire().size() << " bytes on the wire";
      if (carrier) {
        EXPECT_LE(looks, kLooksBefore + looks_per_block);
      } else {
        EXPECT_EQ(looks, kLooksBefore);
      }
    }
  }
}

// The more-prompt comes after every byte shown before it, on the caller's side too.
TEST(DisplayFileBlocks, TheMorePromptFollowsTheLinesBeforeIt) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  dos::testing::TempDir dir;
  dir.Write("PAGES.ASC", text);
  for (std::uint8_t kind : {testing::kUartDriver, testing::kFossilDriver}) {
    SCOPED_TRACE(kind == testing::kUartDriver ? "UART" : "FOSSIL");
    auto paged_door = [](testing::SerialDoor& door) {
      door.run.info.SetStr(DoorInfo::kGraphicsMode, "ASC");
      door.run.info.SetU8(DoorInfo::kPageLength, 6);
      testing::GiveTime(door.run, 3600);
      door.run.state().PagingOn = true;
      door.run.state().LineCounter = 1;
      for (int i = 0; i < 10; ++i) door.machine.keyboard.Push('\r', 0);
      door.TakeWire();
    };
    testing::SerialDoor shown(kind, 38400), by_line(kind, 38400);
    paged_door(shown);
    paged_door(by_line);
    DisplayFile(shown.run, text::Str(dir.path() + "\\PAGES.ASC"));
    for (int i = 1; i <= 40; ++i) {
      Print(by_line.run, text::Str("line " + std::to_string(i)));
      PrintLn(by_line.run, "");
    }
    std::string wire = shown.TakeWire();
    EXPECT_EQ(wire, by_line.TakeWire());
    EXPECT_NE(wire.find("\x1b[78D"), std::string::npos);  // a prompt came, and was erased
  }
}

// A long display notices a caller who is gone while it runs, between more-prompts or
// with none at all (a file of one long line, paging off): the run ends through the
// lost-carrier path within a few pieces of the file, not at its end.
TEST_F(DisplayTest, CallerGoneDuringALongDisplayEndsTheRunAtOnce) {
  struct Case {
    const char* name;
    std::string one_line;  // repeated to fill the file
    bool plain;
  };
  const Case cases[] = {
      {"one 4 MB line", std::string(4096, 'a'), false},
      {"many lines", std::string(70, 'b') + "\r\n", false},
      {"many lines, plain", std::string(70, 'c') + "\r\n", true},
  };
  for (const Case& c : cases) {
    std::string text;
    while (text.size() < 4 * 1024 * 1024) text += c.one_line;
    dir.Write("BIG.TXT", text);
    kit::testing::TestDoor door;
    testing::GiveTime(door.run, 3600);
    int looks = 0;
    door.run.host.caller_gone = [&] { return ++looks > 50; };
    std::optional<int> code = testing::ExitCodeOf([&] {
      c.plain ? DisplayFilePlain(door.run, Path("BIG.TXT"))
              : DisplayFile(door.run, Path("BIG.TXT"));
    });
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_LE(looks, 60) << c.name;
    EXPECT_NE(ScreenText(door.machine).find("Lost carrier"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace kit
