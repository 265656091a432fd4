/*
 * Has InitSampleBoard fill a fixture's directory, then reads the results back, the binary files
 * through the kit's record classes and the others as text. The checks cover the values and fixed
 * layouts the sample has to keep, the rebuilding of its configuration from board.toml, and the two
 * cases where a board is refused. The last test holds the sample against the kit's built-in board,
 * so a change to one must be made in the other as well.
 */
#include "tools/doorkit/sample_board.h"

#include <gtest/gtest.h>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/run/builtin_board.h"
#include "kit/testing/board_dir_fixture.h"
#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

// Entries count from 1 and take 256 bytes each, a length byte and then the text: entry 10 starts
// at byte 9 * 256 = 2304. The index is not checked, so it must lie within the table.
std::string Entry(const std::vector<std::uint8_t>& strs, int i) {
  const std::uint8_t* rec = strs.data() + (i - 1) * 256;
  return std::string(reinterpret_cast<const char*>(rec + 1), rec[0]);
}

// Without a space, find gives npos and the whole string is returned.
std::string FirstWord(const std::string& s) {
  return s.substr(0, s.find(' '));
}

// Each test gets a newly written sample board, so one may delete or rebuild files without
// affecting another.
class SampleBoard : public ::testing::Test {
 protected:
  SampleBoard() { InitSampleBoard(board.dir(), dos); }
  // The bytes are kept as they are, CR LF included, which the searches for line ends rely on.
  std::string Text(const std::string& name) const {
    const auto bytes = board.Read(name);
    return std::string(bytes.begin(), bytes.end());
  }
  kit::testing::BoardDir board;
  dos::Dos dos;
};

TEST_F(SampleBoard, IsALocalNodeWithTheSysopAvailable) {
  kit::BoardConfig config;
  config.Load(board.Read("CONFIG.1"));
  kit::DoorInfo door;
  door.Load(board.Read("KORDOOR.1"));
  EXPECT_EQ(config.PortSpeed(), 0);
  EXPECT_EQ(config.SystemDir().str(), board.dir());
  EXPECT_EQ(config.StringDir().str(), board.dir());
  EXPECT_EQ(config.CaptureDir().str(), board.dir() + "/logs");
  EXPECT_EQ(config.TextDir(1).str(), board.dir() + "/text1");
  EXPECT_TRUE(config.Lines25());
  EXPECT_EQ(door.U8(kit::DoorInfo::kSysopAvailable), 1);
  EXPECT_TRUE(door.StatusBarShown());
  EXPECT_EQ(door.GraphicsMode().str(), "ANS");
  EXPECT_EQ(door.SecondsLeft(), 3600);
  EXPECT_EQ(door.Language(), 1);
  EXPECT_EQ(door.Node(), 1);
  EXPECT_EQ(door.EnterTime().size(), 8u);
  EXPECT_TRUE(std::filesystem::is_directory(board.file("logs")));
}

TEST_F(SampleBoard, StringTableHoldsTheEntriesTheKitUses) {
  const auto strs = board.Read("STRS1.1");
  // 200 entries of 256 bytes make 51200, with unused entries taking their full space too.
  ASSERT_EQ(strs.size(), 200u * 256);
  EXPECT_EQ(FirstWord(Entry(strs, 10)), "@X0E");
  EXPECT_EQ(FirstWord(Entry(strs, 11)), "@X0B");
  for (int i : {71, 72, 73, 74, 200}) EXPECT_FALSE(Entry(strs, i).empty()) << i;
}

TEST_F(SampleBoard, TextFilesForEveryScreenInBothModes) {
  for (const char* name : {"CHATSTAR", "CHATSTA1", "CHATEND", "SPLIT", "LOGOFF", "NOTIME"}) {
    for (const char* ext : {".ANS", ".ASC"}) {
      const std::string file = std::string("text1/") + name + ext;
      EXPECT_FALSE(Text(file).empty()) << file;
      // Plain files never carry escape sequences.
      if (std::string(ext) == ".ASC") {
        EXPECT_EQ(Text(file).find('\x1B'), std::string::npos) << file;
      }
    }
  }
  // This text must be plain even in its ANS form, with neither escape sequences nor @ codes.
  EXPECT_EQ(Text("text1/NOTIME.ANS").find('\x1B'), std::string::npos);
  EXPECT_EQ(Text("text1/NOTIME.ANS").find('@'), std::string::npos);
}

TEST_F(SampleBoard, SplitFrameLeavesTheNameColumnsFree) {
  std::vector<std::string> rows;
  const std::string split = Text("text1/SPLIT.ASC");
  // Each row ends with CR LF, so stepping two bytes past the end found leaves no empty row after
  // the last.
  for (std::size_t at = 0; at < split.size();) {
    const std::size_t end = split.find("\r\n", at);
    rows.push_back(split.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), 22u);
  // An @X code such as @X0E takes four characters in the file but no column on the screen, so it
  // is removed before the width is measured.
  auto visible = [](std::string s) {
    for (std::size_t at; (at = s.find("@X")) != std::string::npos;) s.erase(at, 4);
    return s;
  };
  // Rows count from 0, so these are the 11th and the 22nd; at most 58 visible characters leave
  // column 59 onwards free.
  EXPECT_LT(visible(rows[10]).size(), 59u);
  EXPECT_LT(visible(rows[21]).size(), 59u);
  for (int r : {1, 9, 11, 20}) EXPECT_EQ(rows[r], "") << r;
}

TEST_F(SampleBoard, ConferenceListUsesItsFixedColumns) {
  const std::string conf = Text("CONFCFG.1");
  const std::size_t at = conf.find("CONFERENCE     0   Main_Board ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = conf.substr(at, conf.find("\r\n", at) - at);
  // The number is right-aligned in offsets 13 to 15, the name starts at 19 and the directory runs
  // from 30 to the end of the line.
  EXPECT_EQ(line.substr(13, 3), "  0");
  EXPECT_EQ(line.substr(19, 10), "Main_Board");
  EXPECT_EQ(line.substr(30), board.dir() + "/conf/main");
  EXPECT_NE(Text("conf/main/CONFDATA.1").find("CONF_FILEPATH 1"), std::string::npos);
  EXPECT_NE(Text("A.NFO").find("CONFERENCE 0\r\n"), std::string::npos);
  EXPECT_EQ(Text("WORDWRAP.CFG").find(";"), std::string::npos);
  EXPECT_NE(Text("EVENTS.1").find("04:00 RESET\r\n"), std::string::npos);
}

TEST_F(SampleBoard, BoardTomlBuildsTheSameFilesAgain) {
  const auto config = board.Read("CONFIG.1");
  // Removed first, so that the comparison can only pass on a file the rebuild has written.
  std::filesystem::remove(board.file("CONFIG.1"));
  WriteBoardFiles(ReadBoardFile(board.file("board.toml").string()), dos);
  EXPECT_EQ(board.Read("CONFIG.1"), config);
}

TEST_F(SampleBoard, ExistingBoardIsNotOverwritten) {
  EXPECT_THROW(InitSampleBoard(board.dir(), dos), BoardError);
}

TEST(SampleBoardPaths, DirectoryTooLongForTheRecordIsRefusedBeforeWriting) {
  kit::testing::BoardDir board;
  // The last part alone has 60 characters, so the full path is over the limit whatever the
  // fixture's directory is.
  const std::string deep = board.dir() + "/" + std::string(60, 'd');
  dos::Dos dos;
  try {
    InitSampleBoard(deep, dos);
    FAIL();
  } catch (const BoardError& e) {
    EXPECT_NE(std::string(e.what()).find("config.string_dir: holds at most 60 characters"),
              std::string::npos)
        << e.what();
  }
  // The directory itself must not exist either: the length is checked before anything is created.
  EXPECT_FALSE(std::filesystem::exists(deep));
}

// The kit's built-in board (a drop file and no KORVEX) is this sample, but for the
// directories: every one is the door's working directory.
TEST_F(SampleBoard, IsTheKitsBuiltInBoardButForItsDirectories) {
  kit::BoardConfig sample;
  sample.Load(board.Read("CONFIG.1"));
  for (const kit::Field& dir :
       {kit::BoardConfig::kStringDir, kit::BoardConfig::kSystemDir, kit::BoardConfig::kConfInfoDir,
        kit::BoardConfig::kCaptureDir, kit::BoardConfig::kTextDir.At(1)})
    sample.SetStr(dir, ".");
  const kit::BoardConfig built_in = kit::BuiltInConfig();
  // ASSERT stops at the first byte that differs, so one shifted field does not report every byte
  // after it.
  for (std::size_t i = 0; i < kit::BoardConfig::kSize; ++i)
    ASSERT_EQ(built_in.bytes()[i], sample.bytes()[i]) << "CONFIG byte " << i;

  const auto strs = board.Read("STRS1.1");
  // Entries the built-in list does not name stay empty here, and must then be empty in the sample
  // too.
  std::vector<std::string> built_in_strings(200);
  for (const kit::BuiltInString& s : kit::BuiltInStrings())
    built_in_strings[s.index - 1] = std::string(s.text);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(built_in_strings[i - 1], Entry(strs, i)) << i;
}

}  // namespace
}  // namespace doorkit
