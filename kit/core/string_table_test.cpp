#include "kit/core/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kit/testing/board_dir_fixture.h"
#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"

namespace kit {
namespace {

// A STRS file of `records` 256-byte records; record i holds "entry i".
std::vector<std::uint8_t> StrsFile(int records) {
  // The 0xEE filler makes bytes past the text recognisable when a length byte reaches over them.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records) * 256, 0xEE);
  for (int i = 1; i <= records; ++i) {
    const std::string s = "entry " + std::to_string(i);
    // Entries count from 1 but records from 0: entry 7 starts at byte 6 * 256 = 1536, with its
    // length byte first.
    std::uint8_t* rec = bytes.data() + (i - 1) * 256;
    rec[0] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), rec + 1);
  }
  return bytes;
}

class StringTable : public ::testing::Test {
 protected:
  StringTable() {
    door.run.config.SetStr(BoardConfig::kStringDir, board.dir());
    door.run.info.SetU8(DoorInfo::kLanguage, 1);
    door.run.NodeNumber = 1;
    door.run.host.console_line = [this](std::string_view line) { console += std::string(line); };
  }
  // Marks every slot so a test can tell which ones a load filled.
  void MarkSlots() {
    for (auto& s : door.run.object->block1->slots) s = Marked();
    for (auto& s : door.run.object->block2->slots) s = Marked();
    for (auto& s : door.run.object->block3->slots) s = Marked();
    for (auto& s : door.run.object->block4->slots) s = Marked();
  }
  static std::array<std::uint8_t, 256> Marked() {
    std::array<std::uint8_t, 256> a{};
    a[0] = 4;
    a[1] = 'O', a[2] = 'L', a[3] = 'D', a[4] = '!';
    return a;
  }
  int LoadExitCode() {
    try {
      LoadStringTable(door.run);
    } catch (const dos::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }

  testing::BoardDir board;
  testing::TestDoor door;
  std::string console;
};

TEST_F(StringTable, FileOfExactly200RecordsFillsEveryEntry) {
  board.Write("STRS1.1", StrsFile(200));
  EXPECT_EQ(LoadStringTable(door.run), 0);
  // These are the edges of the four blocks, 1..50, 51..99, 100..150 and 151..200; the second holds
  // one entry fewer than the first, so an offset slip shows here.
  for (int i : {1, 50, 51, 99, 100, 150, 151, 199, 200})
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(i)).str(), "entry " + std::to_string(i));
}

TEST_F(StringTable, RecordsAfterThe200thAreIgnored) {
  board.Write("STRS1.1", StrsFile(230));
  EXPECT_EQ(LoadStringTable(door.run), 0);
  EXPECT_EQ(GetStr(door.run, 200).str(), "entry 200");
}

TEST_F(StringTable, FileOf150To199RecordsGivesStatus1AndLeavesTheRestUnfilled) {
  // 150 records satisfy the required part and fail on the first optional read; 199 fail on the
  // very last one.
  for (int records : {150, 199}) {
    SCOPED_TRACE(records);
    MarkSlots();
    board.Write("STRS1.1", StrsFile(records));
    EXPECT_EQ(LoadStringTable(door.run), 1);
    EXPECT_EQ(GetStr(door.run, 150).str(), "entry 150");
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(records)).str(),
              "entry " + std::to_string(records));
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(records + 1)).str(), "OLD!");
    EXPECT_EQ(GetStr(door.run, 200).str(), "OLD!");
  }
}

// The table is read a block at a time: a record the file holds only part of, in any
// block, is not read, and its slot keeps what it had.
TEST_F(StringTable, ARecordTheFileHoldsOnlyPartOfLeavesItsSlotAsItWas) {
  for (int records : {160, 199}) {
    SCOPED_TRACE(records);
    MarkSlots();
    std::vector<std::uint8_t> bytes = StrsFile(records + 1);
    bytes.resize(bytes.size() - 100);
    board.Write("STRS1.1", bytes);
    EXPECT_EQ(LoadStringTable(door.run), 1);
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(records)).str(),
              "entry " + std::to_string(records));
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(records + 1)).str(), "OLD!");
  }
  std::vector<std::uint8_t> short_of_150 = StrsFile(150);
  short_of_150.pop_back();
  board.Write("STRS1.1", short_of_150);
  EXPECT_EQ(LoadExitCode(), 100) << "a part record among the first 150";
}

TEST_F(StringTable, FileShorterThan150RecordsEndsWithReadError100) {
  // With 0 records the first read fails, with 149 the read of entry 150, the last required one.
  for (int records : {0, 149}) {
    SCOPED_TRACE(records);
    console.clear();
    board.Write("STRS1.1", StrsFile(records));
    EXPECT_EQ(LoadExitCode(), 100);
    EXPECT_NE(console.find("100"), std::string::npos) << console;
  }
}

TEST_F(StringTable, MissingFileGivesTheOpenErrorAndReadsNothing) {
  MarkSlots();
  // 2 is the DOS error for a missing file, 3 below the one for a missing directory.
  EXPECT_EQ(LoadStringTable(door.run), 2);
  EXPECT_EQ(GetStr(door.run, 1).str(), "OLD!");
  door.run.config.SetStr(BoardConfig::kStringDir, board.dir() + "/nowhere");
  EXPECT_EQ(LoadStringTable(door.run), 3);
}

TEST_F(StringTable, LanguageAndNodeNameTheFile) {
  door.run.info.SetU8(DoorInfo::kLanguage, 2);
  door.run.NodeNumber = 12;
  // Two decoys, each wrong in one part of the name; their entry 1 keeps the usual text, so loading
  // either would show.
  board.Write("STRS1.12", StrsFile(200));
  board.Write("STRS2.1", StrsFile(200));
  auto other = StrsFile(200);
  other[1] = 'E' + 1;  // "Fntry 1"
  board.Write("STRS2.12", other);
  EXPECT_EQ(LoadStringTable(door.run), 0);
  EXPECT_EQ(GetStr(door.run, 1).str(), "Fntry 1");
}

TEST_F(StringTable, IndexAbove200GivesTheOutOfRangeText) {
  board.Write("STRS1.1", StrsFile(200));
  LoadStringTable(door.run);
  for (int i : {201, 255, 32767})
    EXPECT_EQ(GetStr(door.run, static_cast<std::int16_t>(i)).str(),
              "STRINGBASE ERROR! INDEX OUT OF RANGE!");
}

TEST_F(StringTable, LengthByteDecidesTheText) {
  auto bytes = StrsFile(200);
  // Only the length byte changes; the old characters stay in the record and must not show.
  bytes[5 * 256] = 0;    // entry 6: empty
  bytes[6 * 256] = 255;  // entry 7: all 255 characters of the record
  board.Write("STRS1.1", bytes);
  LoadStringTable(door.run);
  EXPECT_EQ(GetStr(door.run, 6).str(), "");
  const text::Str seven = GetStr(door.run, 7);
  ASSERT_EQ(seven.size(), 255u);
  EXPECT_EQ(seven.view().substr(0, 7), "entry 7");
  EXPECT_EQ(seven[254], 0xEE);
}

// An empty record (all zeros) in the file empties its entry whatever the slot held before:
// blocks as the start makes them (cleared, the slot may stay unwritten), blocks that held
// texts, and cleared blocks an entry was put into since.
TEST_F(StringTable, AnEmptyRecordEmptiesItsEntry) {
  auto bytes = StrsFile(200);
  std::fill_n(bytes.begin() + 4 * 256, 256, 0);    // entry 5
  std::fill_n(bytes.begin() + 199 * 256, 256, 0);  // entry 200
  board.Write("STRS1.1", bytes);
  struct Case {
    const char* what;
    bool cleared;
    bool put;
  };
  for (const Case& c : {Case{"cleared", true, false}, Case{"held texts", false, false},
                        Case{"cleared, then a text put", true, true}}) {
    SCOPED_TRACE(c.what);
    if (!c.cleared) MarkSlots();
    door.run.object->blocks_cleared = c.cleared;
    if (c.put) {
      PutStr(door.run, 5, "put");
      PutStr(door.run, 200, "put");
    }
    EXPECT_EQ(LoadStringTable(door.run), 0);
    EXPECT_EQ(GetStr(door.run, 4).str(), "entry 4");
    EXPECT_EQ(GetStr(door.run, 5).str(), "");
    EXPECT_EQ(GetStr(door.run, 200).str(), "");
    EXPECT_FALSE(door.run.object->blocks_cleared) << "the blocks hold the file now";
  }
}

// The blocks start-up makes read as zeros without being written: every entry a load never
// reached is an empty text.
TEST(StringBlock, MadeWithoutInitializingReadsAsZeros) {
  std::unique_ptr<StringBlock<51>> block(new StringBlock<51>);
  for (const auto& slot : block->slots)
    ASSERT_TRUE(std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; }));
  block->slots[50][255] = 1;  // the last byte is the block's own
  EXPECT_EQ(block->slots[50][255], 1);
}

}  // namespace
}  // namespace kit
