/*
 * Builds boards from TOML text, writes them to the fixture's directory and reads them back, so
 * that parser, writer and display are checked against each other. Sample derives a value from a
 * field's index; Section writes these values as TOML and Expected as display lines, so both must
 * be given the same table and shift. Further tests check raw bytes at fixed offsets, exact error
 * messages, directory handling and the display rules for single fields.
 */
#include "tools/doorkit/board_file.h"

#include <gtest/gtest.h>

#include "kit/core/record_fields.h"
#include "kit/testing/board_dir_fixture.h"
#include "tools/doorkit/field_text.h"
#include "tools/doorkit/show.h"

namespace doorkit {
namespace {

// A distinct value for every field, with quotes, backslashes, control bytes and the upper
// half of the PC set in the texts, so that quoting is tried in both directions.
kit::FieldValue Sample(const kit::RecordField& f, std::size_t i) {
  using K = kit::FieldKind;
  // Numbers start at the edges of their type, so a wrong width or sign shows up. The default
  // branch stays within 0..255, which fits a single byte.
  switch (f.kind) {
    case K::kText: {
      // The index makes the text distinct, and the letters added after it bring it up to the
      // field's full capacity.
      std::string s = "v" + std::to_string(i) + "\"\\\x01\xC4\xFE\x7F";
      while (s.size() < f.capacity) s += static_cast<char>('a' + s.size() % 26);
      // Short fields keep only the beginning: capacity 3 with i = 12 leaves "v12".
      return s.substr(0, f.capacity);
    }
    case K::kF64:
      // The half would be lost if the value passed through an integer.
      return 0.5 + static_cast<double>(i) * 1e6;
    case K::kI32:
      return std::int64_t{-2147483647 - 1} + static_cast<std::int64_t>(i);
    case K::kU32:
      // Counts down from the top of the unsigned range, where a signed 32-bit read would turn
      // negative.
      return std::int64_t{4294967295} - static_cast<std::int64_t>(i);
    case K::kBool:
      return std::int64_t(i % 2);
    case K::kChar:
      return std::int64_t{'A'} + static_cast<std::int64_t>(i % 26);
    default:
      return std::int64_t(i % 256);
  }
}

// The shift moves the sample index, so two sections that use the same table get different values
// and swapped files would be noticed.
std::string Section(const char* name, kit::FieldTable table, std::size_t shift) {
  std::string s = std::string("[") + name + "]\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const kit::RecordField& f = table[i];
    s += f.name + " = " + FormatValue(f, Sample(f, i + shift)) + "\n";
  }
  return s;
}

std::vector<std::string> Expected(kit::FieldTable table, std::size_t shift) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const kit::RecordField& f = table[i];
    char head[40];
    // The offset takes five columns and the name twenty, as in "  124 password", followed by a
    // space. That makes 27 characters, which fit the buffer.
    std::snprintf(head, sizeof head, "%5zu %-20s ", f.offset, f.name.c_str());
    lines.push_back(head + FormatValue(f, Sample(f, i + shift)));
  }
  return lines;
}

// Each test gets a fresh object, and so its own BoardDir and its own DOS state to add drives to.
class BoardBuild : public ::testing::Test {
 protected:
  // The directories of the generated sections are replaced by the test's own.
  std::string Described() const {
    // The node line must stand before the first header, because TOML counts a key after [config]
    // as part of that table.
    std::string toml = "node = 3\n" + Section("config", kit::BoardConfigFields(), 0) +
                       Section("door", kit::DoorInfoFields(), 100) +
                       Section("qzdoor", kit::DoorInfoFields(), 200) +
                       Section("node_status", kit::NodeStatusFields(), 300);
    return toml;
  }
  std::vector<std::uint8_t> Built(const std::string& name) const { return board.Read(name); }

  kit::testing::BoardDir board;
  dos::Dos dos;
};

TEST_F(BoardBuild, EveryFieldSetByNameShowsBackAsWritten) {
  BoardDescription d = ParseBoard(Described(), "board.toml", board.dir());
  // Point the files at the test's directory; the other fields keep their values.
  d.config.SetStr(kit::BoardConfig::kSystemDir, board.dir());
  const auto written = WriteBoardFiles(d, dos);
  // The four are CONFIG, KORDOOR, QZDOOR and NODE; without a [strings] section there is no string
  // table.
  EXPECT_EQ(written.size(), 4u);

  std::vector<std::string> config_expected = Expected(kit::BoardConfigFields(), 0);
  // Passing true reveals the password, so that field can be compared as well.
  std::vector<std::string> config_shown = ShowRecord(Built("CONFIG.3"), true);
  // A fatal check, since the loop below indexes both lists by the same position.
  ASSERT_EQ(config_shown.size(), config_expected.size());
  for (std::size_t i = 0; i < config_shown.size(); ++i) {
    // This field now holds the test's directory instead of its sample.
    if (kit::BoardConfigFields()[i].name == "system_dir") continue;
    EXPECT_EQ(config_shown[i], config_expected[i]);
  }
  EXPECT_EQ(ShowRecord(Built("KORDOOR.3"), true), Expected(kit::DoorInfoFields(), 100));
  EXPECT_EQ(ShowRecord(Built("QZDOOR.3"), true), Expected(kit::DoorInfoFields(), 200));
  EXPECT_EQ(ShowRecord(Built("NODE.3"), true), Expected(kit::NodeStatusFields(), 300));
}

TEST_F(BoardBuild, RecordsHaveTheirSizesAndFieldsTheirBytes) {
  // There is no node key, so the default node 1 gives the files their ending.
  const std::string toml = "[config]\nsystem_dir = \"" + board.dir() +
                           "\"\nport_speed = 38400\nparity = \"E\"\n"
                           "[door]\nuser_name = \"Ann\"\nseconds_left = -60\nbytes_up = 2\n";
  WriteBoardFiles(ParseBoard(toml, "board.toml", board.dir()), dos);
  const auto config = Built("CONFIG.1");
  ASSERT_EQ(config.size(), 10000u);
  EXPECT_EQ(config[858], 0x00);
  EXPECT_EQ(config[859], 0x96);  // 38400 = 9600h
  EXPECT_EQ(config[862], 'E');
  const auto door = Built("KORDOOR.1");
  ASSERT_EQ(door.size(), 1453u);
  // A text field begins with its length byte, followed by the characters.
  EXPECT_EQ((std::vector<std::uint8_t>(door.begin(), door.begin() + 4)),
            (std::vector<std::uint8_t>{3, 'A', 'n', 'n'}));
  // The value is FFFFFFC4h stored low byte first: C4h comes first at 368 and FFh last at 371.
  EXPECT_EQ(door[368], 0xC4);  // -60
  EXPECT_EQ(door[371], 0xFF);
  // The TOML has the whole number 2, yet the field stores a double. Offset 242 is its highest
  // byte, the only one that is not zero.
  EXPECT_EQ(door[242], 0x40);  // 2.0 = 4000000000000000h
  EXPECT_FALSE(board.Exists("QZDOOR.1"));
  EXPECT_FALSE(board.Exists("NODE.1"));
}

TEST_F(BoardBuild, StringTableHasItsRecordsAndEntries) {
  // [strings] names no language here, so the 2 from the door record ends up in the file name
  // STRS2.1.
  const std::string toml = "[config]\nsystem_dir = \"" + board.dir() + "\"\nstring_dir = \"" +
                           board.dir() +
                           "\"\n[door]\nlanguage = 2\n[strings]\n1 = \"first\"\n"
                           "200 = \"@X0Elast \u2500\"\n";
  WriteBoardFiles(ParseBoard(toml, "board.toml", board.dir()), dos);
  const auto strs = Built("STRS2.1");
  ASSERT_EQ(strs.size(), 200u * 256);
  EXPECT_EQ(strs[0], 5);
  EXPECT_EQ(strs[1], 'f');
  // Entry 2 was not given, so its length byte is 0.
  EXPECT_EQ(strs[256], 0);
  // Entry 200 starts after 199 records. "@X0Elast " is nine characters and the line character
  // U+2500 is the tenth, one byte here although it has three in UTF-8.
  EXPECT_EQ(strs[199 * 256], 10);
  EXPECT_EQ(strs[199 * 256 + 10], 0xC4);

  // Here the section gives its own language, and 150 records shorten the file.
  const std::string short_table = "[config]\nsystem_dir = \"" + board.dir() +
                                  "\"\nstring_dir = \"" + board.dir() +
                                  "\"\n[strings]\nlanguage = 1\nrecords = 150\n";
  WriteBoardFiles(ParseBoard(short_table, "board.toml", board.dir()), dos);
  EXPECT_EQ(Built("STRS1.1").size(), 150u * 256);
}

TEST_F(BoardBuild, EnterTimeNowIsTheBuildTime) {
  const BoardDescription d = ParseBoard("[door]\nenter_time = \"now\"\n", "b", board.dir());
  // The time itself cannot be known in advance, so only the shape HH:MM:SS is checked.
  const std::string t = d.door.EnterTime().str();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
}

struct BadBoard {
  const char* toml;
  const char* error;
};

TEST(BoardErrors, NameTheKeyAndTheLine) {
  const BadBoard cases[] = {
      {"[config]\nfoo = 1\n", "board.toml:2: config.foo: no such field"},
      {"colour = 1\n", "board.toml:1: colour: no such key or section"},
      {"node = 0\n", "board.toml:1: node: must lie in 1..225"},
      {"node = 226\n", "board.toml:1: node: must lie in 1..225"},
      {"[config]\nstart_page = 256\n", "board.toml:2: config.start_page: must lie in 0..255"},
      {"[config]\nport_speed = 2147483648\n",
       "board.toml:2: config.port_speed: must lie in -2147483648..2147483647"},
      {"[door]\npass_384 = -1\n", "board.toml:2: door.pass_384: must lie in 0..4294967295"},
      {"[config]\n\nboard_name = \"0123456789012345678901234567890\"\n",
       "board.toml:3: config.board_name: holds at most 30 characters, not 31"},
      {"[door]\nseconds_left = \"lots\"\n",
       "board.toml:2: door.seconds_left: expects a whole number"},
      {"[door]\nuser_name = 5\n", "board.toml:2: door.user_name: expects a text"},
      {"[door]\nbytes_up = \"1\"\n", "board.toml:2: door.bytes_up: expects a number"},
      {"[config]\nport_speed = true\n", "board.toml:2: config.port_speed: expects a whole number"},
      {"[config]\nparity = \"NO\"\n", "board.toml:2: config.parity: expects a single character"},
      {"[config]\nboard_name = \"\u65E5\"\n",
       "board.toml:2: config.board_name: holds U+65E5, which code page 437 lacks"},
      {"[strings]\n201 = \"x\"\n", "board.toml:2: strings.201: entries are numbered 1..200"},
      {"[strings]\nfirst = \"x\"\n",
       "board.toml:2: strings.first: no such key (entries are numbered 1..200)"},
      {"[strings]\nrecords = 150\n170 = \"x\"\n",
       "board.toml:1: strings.170: lies beyond the 150 records written"},
      {"config = 3\n", "board.toml:1: config: expects a table of fields"},
  };
  for (const BadBoard& c : cases) {
    try {
      // The directory is only stored as the default, so parsing never touches it.
      ParseBoard(c.toml, "board.toml", "/tmp");
      // Unlike FAIL, this does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.toml;
    } catch (const BoardError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(BoardErrors, SyntaxErrorsGiveTheLine) {
  try {
    ParseBoard("node = 1\n[config\n", "board.toml", "/tmp");
    FAIL();
  } catch (const BoardError& e) {
    // Searching backwards from position 0 can match only at the very start. The rest of the
    // message is the TOML parser's own wording and is left open.
    EXPECT_EQ(std::string(e.what()).rfind("board.toml:2: ", 0), 0u) << e.what();
  }
}

TEST_F(BoardBuild, UnusableDirectoriesAreNamedAndNothingIsWritten) {
  dos::Dos dos_none;
  {
    // No [config] section means an empty system directory, although CONFIG.1 itself has a usable
    // place.
    const BoardDescription d = ParseBoard("[door]\nnode = 1\n", "b", board.dir());
    try {
      WriteBoardFiles(d, dos_none);
      FAIL();
    } catch (const BoardError& e) {
      EXPECT_EQ(std::string(e.what()),
                "config.system_dir: is empty, so KORDOOR.1 has no directory");
    }
  }
  {
    const std::string missing = board.dir() + "/missing";
    const BoardDescription d =
        ParseBoard("[config]\nsystem_dir = \"" + missing + "\"\n", "b", board.dir());
    try {
      WriteBoardFiles(d, dos_none);
      FAIL();
    } catch (const BoardError& e) {
      EXPECT_EQ(std::string(e.what()), "config.system_dir: " + missing + ": Path not found");
    }
  }
  {
    // Four backslashes in the source are two in the TOML and one in the value, Q:\BBS. No test
    // code maps drive Q.
    const BoardDescription d =
        ParseBoard("[config]\nsystem_dir = \"Q:\\\\BBS\"\n", "b", board.dir());
    EXPECT_THROW(WriteBoardFiles(d, dos_none), BoardError);
  }
  // CONFIG.1 could have been written in all three cases. Its absence shows that the paths are
  // resolved before any write.
  EXPECT_TRUE(board.Entries().empty());
}

TEST_F(BoardBuild, DriveLettersResolveThroughTheDriveMap) {
  // The directory is in lower case while the description says BBS, so this also checks that DOS
  // names match without regard to case.
  std::filesystem::create_directory(board.file("bbs"));
  dos.drives['C'] = board.dir();
  const BoardDescription d = ParseBoard("[config]\nsystem_dir = \"C:\\\\BBS\"\n", "b", board.dir());
  WriteBoardFiles(d, dos);
  EXPECT_TRUE(board.Exists("bbs/KORDOOR.1"));
}

TEST(ShowRecord, OtherSizesAreRefused) {
  // 51200 is 200 * 256, the size of a full string table, which is none of the record sizes.
  EXPECT_THROW(ShowRecord(std::vector<std::uint8_t>(51200), false), BoardError);
  EXPECT_THROW(ShowRecord(std::vector<std::uint8_t>(), false), BoardError);
}

TEST(ShowRecord, PasswordIsHiddenUnlessRevealed) {
  kit::DoorInfo d;
  d.SetStr(kit::DoorInfo::kPassword, "opensesame");
  const std::vector<std::uint8_t> bytes(d.bytes().begin(), d.bytes().end());
  // Index 4 is the password's place in the list, one line per field.
  const std::string hidden = ShowRecord(bytes, false)[4];
  EXPECT_EQ(hidden, "  124 password             (hidden; --reveal shows it)");
  EXPECT_EQ(ShowRecord(bytes, true)[4], "  124 password             \"opensesame\"");
}

TEST(ShowRecord, BooleansOtherThan0And1ShowTheirByte) {
  kit::DoorInfo d;
  d.SetU8(kit::DoorInfo::kSysopAvailable, 2);
  d.SetU8(kit::DoorInfo::kStatusBarShown, 1);
  const std::vector<std::uint8_t> bytes(d.bytes().begin(), d.bytes().end());
  const auto lines = ShowRecord(bytes, false);
  // The lines are searched for by their whole text, so their position in the list does not matter.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  755 sysop_available      2"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  756 status_bar_shown     true"), lines.end());
}

TEST(FieldText, QuotingAndDecoding) {
  EXPECT_EQ(QuoteCp437("a\"b\\c\x1B\xC4"), "\"a\\\"b\\\\c\\u001B\u2500\"");
  std::string why;
  EXPECT_EQ(Utf8ToCp437("\u2500\u25A0x", why), std::string("\xC4\xFEx"));
  // C3h opens a two-byte sequence whose second byte is absent here, and FFh, tried below, occurs
  // nowhere in UTF-8.
  EXPECT_FALSE(Utf8ToCp437("\xC3", why));
  EXPECT_EQ(why, "is not UTF-8 text");
  EXPECT_FALSE(Utf8ToCp437("\xFF", why));
}

}  // namespace
}  // namespace doorkit
