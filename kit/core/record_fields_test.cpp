/*
 * Checks the field tables against the records they describe: layout, reading and writing, and the
 * messages for refused values. Template helpers run the same steps over all three records,
 * starting from a byte pattern and going through SetField and GetField by table entry. Those loops
 * take the table's own figures as given, so other tests pin fixed offsets, compare with the typed
 * accessors and use a tiny record for the end-of-record cases.
 */
#include "kit/core/record_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kit/core/board_config.h"
#include "kit/core/door_info.h"
#include "kit/core/node_status.h"

namespace kit {
namespace {

// A record whose every byte is a known, non-zero pattern, as a board's file might hold.
template <typename R>
R Patterned() {
  R r;
  // Byte 0 holds 3, byte 1 holds 10 and so on, wrapping at 256. Neighbours differ, which makes a
  // shifted read or a stray write show.
  for (std::size_t i = 0; i < R::kSize; ++i) r.SetU8(i, static_cast<std::uint8_t>(i * 7 + 3));
  return r;
}

// A distinct value for the i-th field that fills it as far as it can.
FieldValue SampleValue(const RecordField& f, std::size_t i) {
  switch (f.kind) {
    case FieldKind::kText: {
      std::string s;
      // Field 0 gets ABC.., field 1 BCD.., up to the full capacity, so a text cut short or read
      // one byte off does not match.
      for (std::size_t k = 0; k < f.capacity; ++k) s += static_cast<char>('A' + (i + k) % 26);
      return s;
    }
    case FieldKind::kF64:
      // The quarter is exact in binary, so the value can be compared for equality.
      return 1234567.25 + static_cast<double>(i);
    case FieldKind::kI32:
      return std::int64_t{-2000000000} + static_cast<std::int64_t>(i);
    case FieldKind::kU32:
      return std::int64_t{4000000000} + static_cast<std::int64_t>(i);
    default:
      return static_cast<std::int64_t>(200 + i % 50);
  }
}

struct TableCase {
  const char* record;
  FieldTable table;
  std::size_t size;
};

std::vector<TableCase> Tables() {
  return {{"CONFIG", BoardConfigFields(), BoardConfig::kSize},
          {"KORDOOR", DoorInfoFields(), DoorInfo::kSize},
          {"NODE", NodeStatusFields(), NodeStatus::kSize}};
}

TEST(RecordFields, FieldsLieInsideTheRecordInOrderWithoutOverlapAndWithUniqueNames) {
  for (const TableCase& c : Tables()) {
    std::set<std::string> names;
    // First byte after the fields seen so far. After a field of width 31 at 0, one at 31 passes
    // and one at 30 overlaps and fails. Gaps are allowed.
    std::size_t end = 0;
    for (const RecordField& f : c.table) {
      SCOPED_TRACE(std::string(c.record) + " " + f.name);
      EXPECT_TRUE(names.insert(f.name).second);
      EXPECT_GE(f.offset, end);
      end = f.offset + f.Width();
      EXPECT_LE(end, c.size);
      if (f.kind == FieldKind::kText) {
        EXPECT_LE(f.capacity, 255u);
      }
    }
  }
}

TEST(RecordFields, RepeatedFieldsSitAtTheirStrides) {
  struct Expect {
    const char* name;
    std::size_t offset;
    std::size_t capacity;
  };
  // The stride is the capacity plus the length byte, so macro_20 lies at 2313 + 66 * 19 = 3567.
  // The protocol and text_dir sums start one stride before entry 1: 4028 + 31 = 4059.
  const Expect expected[] = {
      {"macro_1", 2313, 65},     {"macro_20", 2313 + 66 * 19, 65},
      {"protocol_1", 4059, 30},  {"protocol_20", 4028 + 31 * 20, 30},
      {"text_dir_1", 4704, 60},  {"text_dir_5", 4643 + 61 * 5, 60},
      {"system_dir", 174, 255},  {"conf_info_dir", 601, 121},
      {"capture_dir", 723, 121}, {"hangup_text", 938, 143},
  };
  for (const Expect& e : expected) {
    const RecordField* f = FindField(BoardConfigFields(), e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->offset, e.offset) << e.name;
    EXPECT_EQ(f->capacity, e.capacity) << e.name;
  }
  EXPECT_EQ(FindField(BoardConfigFields(), "protocol_21"), nullptr);
  EXPECT_EQ(FindField(BoardConfigFields(), "macro_21"), nullptr);
}

template <typename R>
void RoundTrip(FieldTable table) {
  const R original = Patterned<R>();
  R r = original;
  std::vector<bool> named(R::kSize, false);
  // All fields are written before one is read back, so a field that overwrites an earlier one is
  // caught.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RecordField& f = table[i];
    std::string why;
    // SetField expects an accepted value. A failed ASSERT ends only this helper; the calling test
    // goes on to the next record.
    ASSERT_TRUE(FieldAccepts(f, SampleValue(f, i), why)) << f.name << ": " << why;
    SetField(r, f, SampleValue(f, i));
    for (std::size_t b = f.offset; b < f.offset + f.Width(); ++b) named[b] = true;
  }
  for (std::size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(GetField(r, table[i]), SampleValue(table[i], i)) << table[i].name;
  for (std::size_t b = 0; b < R::kSize; ++b) {
    if (!named[b]) {
      ASSERT_EQ(r.U8(b), original.U8(b)) << "unnamed byte " << b << " changed";
    }
  }
}

TEST(RecordFields, EveryFieldReadsBackAndUnnamedBytesKeepTheFilesContent) {
  RoundTrip<BoardConfig>(BoardConfigFields());
  RoundTrip<DoorInfo>(DoorInfoFields());
  RoundTrip<NodeStatus>(NodeStatusFields());
}

// Written by name and read by the typed accessors, so a table entry that differs from its accessor
// in offset or width shows up, which the round trip cannot see.
TEST(RecordFields, TableAndAccessorsAgreeOnTheSameBytes) {
  BoardConfig c;
  SetField(c, *FindField(BoardConfigFields(), "sysop_name"), std::string("Mara Veld"));
  SetField(c, *FindField(BoardConfigFields(), "port_speed"), std::int64_t{38400});
  SetField(c, *FindField(BoardConfigFields(), "text_dir_2"), std::string("C:\\TXT2"));
  SetField(c, *FindField(BoardConfigFields(), "start_page"), std::int64_t{4});
  EXPECT_EQ(c.SysopName(), "Mara Veld");
  EXPECT_EQ(c.PortSpeed(), 38400);
  EXPECT_EQ(c.TextDir(2), "C:\\TXT2");
  EXPECT_EQ(c.StartPage(), 4);

  DoorInfo d;
  SetField(d, *FindField(DoorInfoFields(), "seconds_left"), std::int64_t{3600});
  SetField(d, *FindField(DoorInfoFields(), "bytes_down"), 1.5e9);
  SetField(d, *FindField(DoorInfoFields(), "node"), std::int64_t{12});
  EXPECT_EQ(d.SecondsLeft(), 3600);
  EXPECT_EQ(d.BytesDown(), 1.5e9);
  EXPECT_EQ(d.Node(), 12);
  // The double is stored little-endian: 1.5e9 is 41D65A0BC0000000h.
  EXPECT_EQ(d.U8(DoorInfo::kBytesDown + 7), 0x41);
  EXPECT_EQ(d.U8(DoorInfo::kBytesDown + 6), 0xD6);
  EXPECT_EQ(d.U8(DoorInfo::kBytesDown), 0x00);
}

template <typename R>
void LengthBytesCut(FieldTable table) {
  for (const RecordField& f : table) {
    if (f.kind != FieldKind::kText) continue;
    R r = Patterned<R>();
    // 255 is the largest length byte; for a field of capacity 255 it is simply the full length.
    r.SetU8(f.offset, 255);
    std::string expected;
    for (std::size_t k = 1; k <= f.capacity; ++k) expected += static_cast<char>(r.U8(f.offset + k));
    EXPECT_EQ(std::get<std::string>(GetField(r, f)), expected) << f.name;
  }
}

TEST(RecordFields, LengthByteAboveCapacityReadsCutToTheCapacity) {
  LengthBytesCut<BoardConfig>(BoardConfigFields());
  LengthBytesCut<DoorInfo>(DoorInfoFields());
  LengthBytesCut<NodeStatus>(NodeStatusFields());
}

TEST(RecordFields, TextNearTheRecordEndNeverReadsPastIt) {
  Record<8> r;
  r.SetU8(5, 200);
  r.SetU8(6, 'x');
  r.SetU8(7, 'y');
  // Eight bytes with the length at 5 leave 8 - 5 - 1 = 2 for the text, so both the stored 200 and
  // the requested 30 come down to 2.
  EXPECT_EQ(r.Str(5, 30), "xy");
  r.SetStr(5, 30, "abcdef");
  EXPECT_EQ(r.U8(5), 2);
  EXPECT_EQ(r.Str(5, 30), "ab");
  // A field that would start past the end is empty and takes nothing.
  EXPECT_EQ(r.Str(8, 30), "");
  EXPECT_EQ(r.Str(500, 30), "");
  // At the record's size the write returns before the room is worked out, where the unsigned
  // subtraction would wrap.
  r.SetStr(8, 30, "zz");
  EXPECT_EQ(r.Str(5, 30), "ab");
}

TEST(RecordFields, ChecksNameTheProblem) {
  std::string why;
  const RecordField& name = *FindField(BoardConfigFields(), "board_name");
  EXPECT_FALSE(FieldAccepts(name, std::string(31, 'x'), why));
  EXPECT_EQ(why, "holds at most 30 characters, not 31");
  EXPECT_TRUE(FieldAccepts(name, std::string(30, 'x'), why));
  EXPECT_FALSE(FieldAccepts(name, std::int64_t{3}, why));

  const RecordField& page = *FindField(BoardConfigFields(), "start_page");
  EXPECT_FALSE(FieldAccepts(page, std::int64_t{256}, why));
  EXPECT_EQ(why, "must lie in 0..255");
  EXPECT_FALSE(FieldAccepts(page, std::int64_t{-1}, why));
  EXPECT_FALSE(FieldAccepts(page, std::string("4"), why));

  const RecordField& speed = *FindField(BoardConfigFields(), "port_speed");
  EXPECT_FALSE(FieldAccepts(speed, std::int64_t{2147483648}, why));
  EXPECT_TRUE(FieldAccepts(speed, std::int64_t{-2147483647 - 1}, why));
  const RecordField& pass = *FindField(DoorInfoFields(), "pass_384");
  EXPECT_TRUE(FieldAccepts(pass, std::int64_t{4294967295}, why));
  // Cut to 32 bits, -1 would be the same bytes as the 4294967295 just accepted.
  EXPECT_FALSE(FieldAccepts(pass, std::int64_t{-1}, why));
}

}  // namespace
}  // namespace kit
