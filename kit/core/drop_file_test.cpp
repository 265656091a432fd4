#include "kit/core/drop_file.h"

#include <gtest/gtest.h>

#include <limits>

namespace kit {
namespace {

// A DOOR32.SYS of a caller on an inherited telnet socket.
std::vector<std::string> Door32() {
  // In line order: link type 2 (telnet), handle 7, speed, board software, a number the reader
  // skips, real name, alias, security 50, 30 minutes, emulation 1, node 3. The name and the alias
  // differ so that taking the wrong line shows.
  return {"2", "7", "38400", "Board Software 1.0", "12", "Ann Caller", "ann", "50", "30", "1", "3"};
}

// The 52-line DOOR.SYS of a caller on COM2.
std::vector<std::string> DoorSys() {
  std::vector<std::string> l(52, "");
  l[0] = "COM2:";
  l[1] = "19200";
  l[2] = "8";
  l[3] = "4";
  l[4] = "38400";
  l[9] = "Ann Caller";
  l[10] = "Port Ellis";
  l[14] = "110";
  l[17] = "1800";
  l[18] = "30";
  l[19] = "GR";
  l[20] = "24";
  return l;
}

std::vector<std::string> DorInfo() {
  return {"Harbour Light",
          "SAM",
          "KEEL",
          "COM1",
          "38400 BAUD,N,8,1",
          "0",
          "ANN",
          "CALLER",
          "Port Ellis",
          "1",
          "60",
          "45",
          "-1"};
}

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
// returns void. After a refusal the test is marked failed with the message, and goes on with a
// default DropFile.
DropFile Parsed(std::string_view path, const std::vector<std::string>& lines) {
  DropFileError error;
  auto drop = ParseDropFile(path, lines, error);
  EXPECT_TRUE(drop) << DropFileMessage(path, error);
  return drop.value_or(DropFile{});
}

// Gives the literal "accepted" when the parse succeeds, so a file that should have been refused
// shows up as a plain string mismatch.
std::string Refusal(std::string_view path, const std::vector<std::string>& lines) {
  DropFileError error;
  if (ParseDropFile(path, lines, error)) return "accepted";
  return DropFileMessage(path, error);
}

TEST(DropFileFormat, IsToldByTheNameInAnyLetterCase) {
  struct Case {
    const char* path;
    std::optional<DropFormat> format;
    int node;
  };
  // Both slash and backslash end a directory. A trailing slash leaves an empty base name, which
  // matches no format, and DORINFOA.DEF fails because what stands in place of the n must be digits
  // or nothing.
  const Case cases[] = {
      {"/bbs/node1/DOOR32.SYS", DropFormat::kDoor32, 0},
      {"door32.sys", DropFormat::kDoor32, 0},
      {"/tmp/Door.Sys", DropFormat::kDoorSys, 0},
      {"/bbs/DORINFO1.DEF", DropFormat::kDorInfo, 1},
      {"/bbs/dorinfo12.def", DropFormat::kDorInfo, 12},
      {"C:\\BBS\\DORINFO3.DEF", DropFormat::kDorInfo, 3},
      {"/bbs/DORINFO.DEF", DropFormat::kDorInfo, kDorInfoNamesNoNode},
      {"/bbs/DORINFOA.DEF", std::nullopt, 0},
      {"/bbs/DOOR32.SYS.bak", std::nullopt, 0},
      {"/bbs/DOOR32.SYS/", std::nullopt, 0},
      {"/bbs/CHAIN.TXT", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // DropFileFormat writes the node only when a DORINFO name matches, so the starting 0 is what
    // the other rows expect to find afterwards.
    int node = 0;
    EXPECT_EQ(DropFileFormat(c.path, node), c.format);
    EXPECT_EQ(node, c.node);
  }
}

TEST(DropFile, Door32GivesTheCallerAndTheInheritedSocket) {
  const DropFile d = Parsed("/bbs/DOOR32.SYS", Door32());
  EXPECT_EQ(d.format, DropFormat::kDoor32);
  EXPECT_EQ(d.link, DropLink::kHandleTelnet);
  EXPECT_EQ(d.handle, 7);
  EXPECT_EQ(d.handle_line, 2);
  EXPECT_EQ(d.speed, 38400);
  EXPECT_EQ(d.name, "Ann Caller");  // the real name, not the alias
  EXPECT_EQ(d.location, "");
  EXPECT_EQ(d.security, 50);
  EXPECT_EQ(d.seconds_left, 30 * 60);
  EXPECT_TRUE(d.ansi);
  // The format has no page length line, so the optional stays empty, which differs from a length
  // of 0.
  EXPECT_FALSE(d.page_length);
  EXPECT_EQ(d.node, 3);
  EXPECT_EQ(d.node_line, 11);
}

TEST(DropFile, Door32LinkTypes) {
  struct Case {
    const char* type;
    DropLink link;
  };
  // Only the type changes; the handle and speed lines stay valid because types 1 and 2 both read
  // them.
  for (const Case& c : {Case{"0", DropLink::kLocal}, Case{"1", DropLink::kHandleRaw},
                        Case{"2", DropLink::kHandleTelnet}}) {
    SCOPED_TRACE(c.type);
    auto lines = Door32();
    lines[0] = c.type;
    EXPECT_EQ(Parsed("DOOR32.SYS", lines).link, c.link);
  }
}

TEST(DropFile, Door32LocalNeedsNoHandleNorSpeed) {
  auto lines = Door32();
  lines[0] = "0";
  lines[1] = "";
  lines[2] = "";
  const DropFile d = Parsed("DOOR32.SYS", lines);
  EXPECT_EQ(d.link, DropLink::kLocal);
  EXPECT_EQ(d.handle, -1);
}

TEST(DropFile, EmulationsOtherThanAsciiCountAsAnsi) {
  for (const char* emulation : {"0", "1", "2", "3", "4"}) {
    SCOPED_TRACE(emulation);
    auto lines = Door32();
    lines[9] = emulation;
    EXPECT_EQ(Parsed("DOOR32.SYS", lines).ansi, std::string(emulation) != "0");
  }
  // The DOOR.SYS rule works by exclusion: after upper-casing, whatever is not NG or 7E counts as
  // ANSI, which is why RIP passes here.
  for (const char* graphics : {"GR", "gr", "NG", "7E", "RIP"}) {
    SCOPED_TRACE(graphics);
    auto lines = DoorSys();
    lines[19] = graphics;
    const std::string g = graphics;
    EXPECT_EQ(Parsed("DOOR.SYS", lines).ansi, g != "NG" && g != "7E");
  }
}

TEST(DropFile, DoorSysGivesTheCallerAndItsComPort) {
  const DropFile d = Parsed("/bbs/DOOR.SYS", DoorSys());
  EXPECT_EQ(d.format, DropFormat::kDoorSys);
  EXPECT_EQ(d.link, DropLink::kComPort);
  EXPECT_EQ(d.com_port, 2);
  EXPECT_EQ(d.speed, 19200);
  EXPECT_EQ(d.node, 4);
  EXPECT_EQ(d.node_line, 4);
  EXPECT_EQ(d.name, "Ann Caller");
  EXPECT_EQ(d.location, "Port Ellis");
  EXPECT_EQ(d.security, 110);
  EXPECT_EQ(d.seconds_left, 30 * 60);  // the minutes line, not the seconds line
  EXPECT_TRUE(d.ansi);
  EXPECT_EQ(d.page_length, 24);
}

TEST(DropFile, DoorSysInItsOlderFormOf31Lines) {
  auto lines = DoorSys();
  lines.resize(31);
  EXPECT_EQ(Parsed("DOOR.SYS", lines).name, "Ann Caller");
}

TEST(DropFile, ComPortForms) {
  struct Case {
    const char* text;
    DropLink link;
    int port;
  };
  // The text is upper-cased, then loses a leading COM and a trailing colon, so "com3:" becomes
  // "3". Port 0 leaves the link local and com_port at 0, and the speed line is not read.
  const Case cases[] = {
      {"COM1:", DropLink::kComPort, 1}, {"COM8", DropLink::kComPort, 8},
      {"com3:", DropLink::kComPort, 3}, {"2", DropLink::kComPort, 2},
      {"COM0:", DropLink::kLocal, 0},   {"COM0", DropLink::kLocal, 0},
      {"0", DropLink::kLocal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto lines = DoorSys();
    lines[0] = c.text;
    const DropFile d = Parsed("DOOR.SYS", lines);
    EXPECT_EQ(d.link, c.link);
    EXPECT_EQ(d.com_port, c.port);
  }
}

TEST(DropFile, DorInfoGivesTheCallerAndTakesTheNodeFromItsName) {
  const DropFile d = Parsed("/bbs/DORINFO2.DEF", DorInfo());
  EXPECT_EQ(d.format, DropFormat::kDorInfo);
  EXPECT_EQ(d.link, DropLink::kComPort);
  EXPECT_EQ(d.com_port, 1);
  EXPECT_EQ(d.speed, 38400);
  EXPECT_EQ(d.name, "ANN CALLER");
  EXPECT_EQ(d.location, "Port Ellis");
  EXPECT_TRUE(d.ansi);
  EXPECT_EQ(d.security, 60);
  EXPECT_EQ(d.seconds_left, 45 * 60);
  EXPECT_EQ(d.node, 2);
  // 0 says the node came from the file name, so a later refusal has no line to point at.
  EXPECT_EQ(d.node_line, 0);
}

TEST(DropFile, DorInfoLocalNodeWithOneName) {
  auto lines = DorInfo();
  lines[3] = "COM0";
  lines[4] = "0 BAUD,N,8,1";
  // A blank last name must give "ANN" without the space that would have joined the two.
  lines[7] = "";
  lines[9] = "0";
  const DropFile d = Parsed("dorinfo1.def", lines);
  EXPECT_EQ(d.link, DropLink::kLocal);
  EXPECT_EQ(d.name, "ANN");
  EXPECT_FALSE(d.ansi);
}

TEST(DropFile, TrailingSpacesAreIgnored) {
  auto lines = Door32();
  lines[5] = "Ann Caller   ";
  lines[8] = "30  \t";
  // Numbers are trimmed at both ends, so the leading space is accepted too; names lose only what
  // trails them.
  lines[10] = " 3 ";
  const DropFile d = Parsed("DOOR32.SYS", lines);
  EXPECT_EQ(d.name, "Ann Caller");
  EXPECT_EQ(d.seconds_left, 1800);
  EXPECT_EQ(d.node, 3);
}

// The largest each record field holds is taken; one more is refused (the table below).
TEST(DropFile, NumbersAtTheLargestTheirFieldHoldsAreTaken) {
  auto lines = DoorSys();
  lines[1] = "2147483647";
  lines[14] = "255";
  // 2147483647 / 60 rounds down to 35791394, and 35791394 * 60 = 2147483640 still fits in 32 bits.
  // One minute more would give 2147483700, which does not.
  lines[18] = "35791394";
  lines[20] = "255";
  const DropFile d = Parsed("DOOR.SYS", lines);
  EXPECT_EQ(d.speed, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(d.security, 255);
  EXPECT_EQ(d.seconds_left, 35791394 * 60);
  EXPECT_EQ(d.page_length, 255);
}

TEST(DropFile, AByteOrderMarkIsSkippedAndDorInfoDefTakesTheCommandLinesNode) {
  auto lines = Door32();
  lines[0] = "\xEF\xBB\xBF" + lines[0];
  EXPECT_EQ(Parsed("DOOR32.SYS", lines).link, DropLink::kHandleTelnet);
  auto info = DorInfo();
  info[0] = "\xEF\xBB\xBF" + info[0];
  const DropFile d = Parsed("/bbs/dorinfo.def", info);
  // The marker for a name without a node becomes 0 before the range check, so it is not refused as
  // DORINFO0.DEF is.
  EXPECT_EQ(d.node, 0);
  EXPECT_EQ(d.name, Parsed("/bbs/DORINFO2.DEF", DorInfo()).name);
  // A DOOR.SYS between its two forms: blank lines after the older form's 31 are allowed.
  auto door_sys = DoorSys();
  // 33 lines lie between 31 and 52, where the extra ones must be blank after trimming; a single
  // space counts as blank.
  door_sys.resize(33);
  door_sys[31] = door_sys[32] = " ";
  EXPECT_EQ(Refusal("DOOR.SYS", door_sys), "accepted");
}

TEST(DropFile, ANameLongerThanTheRecordHoldsIsKeptWholeHere) {
  auto lines = Door32();
  // The parser sets no limit on a name's length, so cutting it to fit a record is left to whoever
  // uses the result.
  lines[5] = std::string(40, 'n');
  EXPECT_EQ(Parsed("DOOR32.SYS", lines).name, std::string(40, 'n'));
}

// Every line a format needs, taken away in turn from the end.
TEST(DropFile, EachMissingLineIsNamed) {
  struct Case {
    const char* path;
    std::vector<std::string> lines;
    const char* form;
  };
  const Case cases[] = {
      {"DOOR32.SYS", Door32(), "a DOOR32.SYS has 11 lines"},
      {"DOOR.SYS", DoorSys(), "a DOOR.SYS has 52 lines, or 31 in its older form"},
      {"DORINFO2.DEF", DorInfo(), "a DORINFOn.DEF has 13 lines"},
  };
  for (const Case& c : cases) {
    const std::size_t needed = std::string(c.path) == "DOOR.SYS" ? 31 : c.lines.size();
    for (std::size_t have = 0; have < needed; ++have) {
      SCOPED_TRACE(std::string(c.path) + " with " + std::to_string(have) + " lines");
      std::vector<std::string> lines(c.lines.begin(), c.lines.begin() + have);
      EXPECT_EQ(Refusal(c.path, lines), std::string(c.path) + " line " + std::to_string(have + 1) +
                                            ": missing: " + c.form + ", this one has " +
                                            std::to_string(have));
    }
  }
}

TEST(DropFile, FieldsThatCannotBeReadAreRefusedWithTheirLine) {
  struct Case {
    const char* path;
    // A pointer to the builder, so the loop makes fresh lines for each row.
    std::vector<std::string> (*lines)();
    int line;  // from 1
    const char* text;
    const char* message;
  };
  // The bounds are tried from both sides. The 21-digit time is out of range rather than not a
  // number: digits are checked first, and more than ten are refused before their value is worked
  // out, so it cannot overflow. Handle 4294967296 passes the general ten-digit limit and is
  // stopped by the check against the largest int. "19200 bps" is refused in DOOR.SYS, while
  // DORINFO allows text after its speed.
  const Case cases[] = {
      {"DOOR32.SYS", Door32, 9, "thirty", "line 9: time left is not a number: \"thirty\""},
      {"DOOR32.SYS", Door32, 9, "", "line 9: time left is not a number: \"\""},
      {"DOOR32.SYS", Door32, 9, "-5", "line 9: time left -5 is negative"},
      {"DOOR32.SYS", Door32, 9, "2147483648",
       "line 9: time left 2147483648 is out of range 0..35791394 minutes"},
      {"DOOR32.SYS", Door32, 9, "35791395",
       "line 9: time left 35791395 is out of range 0..35791394 minutes"},
      {"DOOR32.SYS", Door32, 9, "123456789012345678901",
       "line 9: time left 123456789012345678901 is out of range 0..35791394 minutes"},
      {"DOOR32.SYS", Door32, 9, "-", "line 9: time left is not a number: \"-\""},
      {"DOOR32.SYS", Door32, 8, "-5", "line 8: security level -5 is negative"},
      {"DOOR32.SYS", Door32, 8, "70000", "line 8: security level 70000 is out of range 0..255"},
      {"DOOR32.SYS", Door32, 8, "256", "line 8: security level 256 is out of range 0..255"},
      {"DOOR32.SYS", Door32, 3, "2147483648",
       "line 3: line speed 2147483648 is out of range 0..2147483647"},
      {"DOOR32.SYS", Door32, 10, "5", "line 10: emulation 5 is out of range 0..4"},
      {"DOOR32.SYS", Door32, 11, "-1", "line 11: node -1 is negative"},
      {"DOOR.SYS", DoorSys, 15, "1000", "line 15: security level 1000 is out of range 0..255"},
      {"DOOR.SYS", DoorSys, 19, "9999999999",
       "line 19: time left 9999999999 is out of range 0..35791394 minutes"},
      {"DOOR.SYS", DoorSys, 21, "300", "line 21: page length 300 is out of range 0..255"},
      {"DOOR.SYS", DoorSys, 2, "-9600", "line 2: line speed -9600 is negative"},
      {"DORINFO2.DEF", DorInfo, 11, "-1", "line 11: security level -1 is negative"},
      {"DORINFO2.DEF", DorInfo, 12, "40000000",
       "line 12: time left 40000000 is out of range 0..35791394 minutes"},
      {"DORINFO2.DEF", DorInfo, 5, "-300 BAUD", "line 5: line speed -300 is negative"},
      {"DORINFO2.DEF", DorInfo, 5, "3000000000 BAUD,N,8,1",
       "line 5: line speed 3000000000 is out of range 0..2147483647"},
      {"DOOR32.SYS", Door32, 1, "3",
       "line 1: link type 3 is not 0 (local), 1 (serial) or 2 (telnet)"},
      {"DOOR32.SYS", Door32, 1, "telnet", "line 1: link type is not a number: \"telnet\""},
      {"DOOR32.SYS", Door32, 2, "sock", "line 2: handle is not a number: \"sock\""},
      {"DOOR32.SYS", Door32, 2, "4294967296",
       "line 2: handle 4294967296 is not a descriptor number"},
      {"DOOR32.SYS", Door32, 3, "fast", "line 3: line speed is not a number: \"fast\""},
      {"DOOR32.SYS", Door32, 8, "high", "line 8: security level is not a number: \"high\""},
      {"DOOR32.SYS", Door32, 10, "ANSI", "line 10: emulation is not a number: \"ANSI\""},
      {"DOOR32.SYS", Door32, 11, "0", "line 11: node 0 is not in 1..225"},
      {"DOOR32.SYS", Door32, 11, "226", "line 11: node 226 is not in 1..225"},
      {"DOOR32.SYS", Door32, 11, "one", "line 11: node is not a number: \"one\""},
      {"DOOR.SYS", DoorSys, 1, "LPT1", "line 1: \"LPT1\" is not a COM port (COM0 to COM8)"},
      {"DOOR.SYS", DoorSys, 1, "COM9:", "line 1: \"COM9:\" is not a COM port (COM0 to COM8)"},
      {"DOOR.SYS", DoorSys, 2, "19200 bps", "line 2: line speed is not a number: \"19200 bps\""},
      {"DOOR.SYS", DoorSys, 4, "", "line 4: node is not a number: \"\""},
      {"DOOR.SYS", DoorSys, 19, "lots", "line 19: time left is not a number: \"lots\""},
      {"DOOR.SYS", DoorSys, 21, "x", "line 21: page length is not a number: \"x\""},
      {"DORINFO2.DEF", DorInfo, 5, "BAUD", "line 5: line speed is not a number: \"BAUD\""},
      {"DORINFO2.DEF", DorInfo, 12, "1:00", "line 12: time left is not a number: \"1:00\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto lines = c.lines();
    // Spoils one line of a valid file. The parser keeps the first error it meets, so the message
    // must be about this line.
    lines[c.line - 1] = c.text;
    EXPECT_EQ(Refusal(c.path, lines), std::string(c.path) + " " + c.message);
  }
}

// A DOOR.SYS of neither form: the 52-line form lacks the line after its last.
TEST(DropFile, ADoorSysBetweenItsTwoFormsIsRefused) {
  for (std::size_t have : {32u, 45u, 51u}) {
    auto lines = DoorSys();
    lines.resize(have);
    lines[31] = "Y";  // a field of the 52-line form
    EXPECT_EQ(Refusal("DOOR.SYS", lines),
              "DOOR.SYS line " + std::to_string(have + 1) +
                  ": missing: a DOOR.SYS has 52 lines, or 31 in its older form, this one has " +
                  std::to_string(have));
  }
}

TEST(DropFile, ADorInfoNameOutsideTheNodesIsRefusedForTheFile) {
  EXPECT_EQ(Refusal("/bbs/DORINFO0.DEF", DorInfo()), "/bbs/DORINFO0.DEF: node 0 is not in 1..225");
  EXPECT_EQ(Refusal("/bbs/DORINFO300.DEF", DorInfo()),
            "/bbs/DORINFO300.DEF: node 300 is not in 1..225");
}

TEST(DropFile, AnotherNameIsNoDropFile) {
  // The name is judged before the lines are looked at, so a valid DOOR32.SYS content does not
  // help.
  EXPECT_EQ(Refusal("/bbs/CALLER.TXT", Door32()),
            "/bbs/CALLER.TXT: not a drop file: its name must be DOOR32.SYS, DOOR.SYS or "
            "DORINFOn.DEF");
}

TEST(DropFile, AFieldTheDoorDoesNotReadMayHoldAnything) {
  auto lines = DoorSys();
  lines[17] = "not seconds";  // the seconds line: the minutes line counts
  lines[2] = "?";
  EXPECT_EQ(Refusal("DOOR.SYS", lines), "accepted");
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST(DropFile, TheSysopsNameWhereTheFormatHasOne) {
  auto door_sys = DoorSys();
  door_sys[34] = "Sam Keel  ";
  auto old_door_sys = DoorSys();
  old_door_sys.resize(31);
  auto one_name = DorInfo();
  one_name[2] = "";
  struct Case {
    const char* path;
    std::vector<std::string> lines;
    const char* sysop;
  } cases[] = {{"DOOR.SYS", door_sys, "Sam Keel"},
               {"DOOR.SYS", old_door_sys, ""},
               {"DORINFO1.DEF", DorInfo(), "SAM KEEL"},
               {"DORINFO1.DEF", one_name, "SAM"},
               {"DOOR32.SYS", Door32(), ""}};
  // The path is streamed into the check to tell which row failed, though rows of the same format
  // share it.
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.path, c.lines).sysop, c.sysop) << c.path;
}

}  // namespace
}  // namespace kit
