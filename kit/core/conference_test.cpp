/*
 * Checks the four conference lookups against small board files written to a temporary directory,
 * and then the display codes built on them. The fixture points the board's directories there and
 * gives the command line and the door record different node numbers, so the file a lookup opens
 * shows which node it used. Each test writes its files before it calls a lookup, since nothing is
 * cached between calls. Lookups that end the program are caught as exceptions, and their console
 * message is kept for checking.
 */
#include "kit/core/conference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/output/expand_codes.h"
#include "kit/testing/test_door.h"
#include "platform/dos/program_exit.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit {
namespace {

// A conference line in its fixed columns: the tag in 1-10, the number field in 14-16,
// the name from 20, then the directory.
std::string ConfLine(const std::string& number_field, const std::string& name,
                     const std::string& dir) {
  // The tag's 10 characters and three blanks put the number at column 14; a field of exactly three
  // characters and three more blanks put the name at 20. Another width would shift the name.
  return "CONFERENCE   " + number_field + "   " + name + " " + dir + "\r\n";
}

// Right-aligns the number, so 5 becomes two blanks and "5". It must print in at most three
// characters, because the padding count is unsigned.
std::string Number3(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - s.size(), ' ') + s;
}

// The board's files in a temporary directory: the string-table directory holds the
// CONFCFG files, "info" the .NFO lists. The command line says node 1, the door record 3.
class ConferenceTest : public ::testing::Test {
 protected:
  ConferenceTest() {
    run().NodeNumber = 1;
    run().info.SetU8(DoorInfo::kNode, 3);
    run().info.SetStr(DoorInfo::kAccessGroup, "GRP");
    run().config.SetStr(BoardConfig::kStringDir, dir_.path());
    dir_.MakeDir("info");
    run().config.SetStr(BoardConfig::kConfInfoDir, dir_ / "info");
    // A run-time error names its file on the console; collecting the text lets a test check which
    // path failed.
    door_.run.host.console_line = [this](std::string_view line) { console_ += std::string(line); };
  }

  DoorRun& run() { return door_.run; }

  // The same list for both node numbers.
  void WriteConfCfg(const std::string& body) {
    // ConferencePath reads the list of node 1 and ConferenceName that of node 3, so both must
    // exist for a test that calls both.
    dir_.Write("CONFCFG.1", body);
    dir_.Write("CONFCFG.3", body);
  }

  // The program's exit code when `f` ends it, or -1 when it returns.
  template <typename F>
  int ExitCodeOf(F f) {
    // Ending the program is a thrown ProgramExit here, so a lookup's failure can be checked
    // without stopping the test run.
    try {
      f();
    } catch (const dos::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }

  // Declared before door_, so the directory is destroyed after the door that uses its files.
  dos::testing::TempDir dir_;
  testing::TestDoor door_;
  std::string console_;
};

// The name field is cut at 20 characters before "_" turns into a blank, which leaves "A name
// longer than t". Number 7 is not listed, so the scan reaches the end and answers empty.
TEST_F(ConferenceTest, NameFromTheConferenceList) {
  WriteConfCfg("; the board's conferences\r\n" + ConfLine(Number3(0), "Main_Board", "/c0") +
               ConfLine(Number3(12), "A_name_longer_than_twenty", "/c12") + "; between\r\n" +
               ConfLine(Number3(255), "Last", "/c255"));
  EXPECT_EQ(ConferenceName(run(), 0).str(), "Main Board");
  EXPECT_EQ(ConferenceName(run(), 12).str(), "A name longer than t");
  EXPECT_EQ(ConferenceName(run(), 255).str(), "Last");
  EXPECT_EQ(ConferenceName(run(), 7).str(), "");
}

TEST_F(ConferenceTest, NameReadsTheFixedColumnsPathTheSecondWord) {
  // 7 in column 14 with blanks after it: the number field reads as 0 for the name, while
  // the path reader compares words.
  WriteConfCfg("CONFERENCE   7     Seven /c7\r\n");
  // The name does start at column 20, so only the number field, "7" and two blanks, makes this
  // lookup miss.
  EXPECT_EQ(ConferenceName(run(), 7).str(), "");
  EXPECT_EQ(ConferencePath(run(), 7).str(), "/c7");
}

// "05" equals 5 as a number but not as text, so the first path stays empty; the scan then still
// goes on to find 6.
TEST_F(ConferenceTest, PathComparesTheNumberAsText) {
  WriteConfCfg("CONFERENCE    05   Five /c5\r\n" + ConfLine(Number3(6), "Six", "/c6"));
  EXPECT_EQ(ConferencePath(run(), 5).str(), "");
  EXPECT_EQ(ConferencePath(run(), 6).str(), "/c6");
}

// Conference 2 is a valid entry, but it stands after the empty line and neither reader gets that
// far.
TEST_F(ConferenceTest, EmptyLineEndsTheListForBothReaders) {
  WriteConfCfg(ConfLine(Number3(1), "One", "/c1") + "\r\n" + ConfLine(Number3(2), "Two", "/c2"));
  EXPECT_EQ(ConferenceName(run(), 1).str(), "One");
  EXPECT_EQ(ConferencePath(run(), 1).str(), "/c1");
  EXPECT_EQ(ConferenceName(run(), 2).str(), "");
  EXPECT_EQ(ConferencePath(run(), 2).str(), "");
}

TEST_F(ConferenceTest, ACommentLineIsNeverAConference) {
  // A comment as the last line of the file is not taken for a conference entry.
  WriteConfCfg(ConfLine(Number3(1), "One", "/c1") + "; 5 is gone /old");
  // ReadEntry hands back a comment when it is the last line. Its second word is "5", so without
  // ConferencePath's own test for ";" the answer would be the fourth word, "gone".
  EXPECT_EQ(ConferencePath(run(), 5).str(), "");
  EXPECT_EQ(ConferencePath(run(), 1).str(), "/c1");
}

// Both files list conference 4, so only the node number decides which entry comes back.
TEST_F(ConferenceTest, NameUsesTheDoorRecordNodeAndPathTheCommandLineNode) {
  dir_.Write("CONFCFG.3", ConfLine(Number3(4), "FromRecordNode", "/record"));
  dir_.Write("CONFCFG.1", ConfLine(Number3(4), "FromCommandLine", "/cmdline"));
  EXPECT_EQ(ConferenceName(run(), 4).str(), "FromRecordNode");
  EXPECT_EQ(ConferencePath(run(), 4).str(), "/cmdline");
}

TEST_F(ConferenceTest, NameDropsOneTrailingBackslashOfTheDirectory) {
  WriteConfCfg(ConfLine(Number3(4), "Four", "/c4"));
  run().config.SetStr(BoardConfig::kStringDir, dir_.path() + "\\");
  EXPECT_EQ(ConferenceName(run(), 4).str(), "Four");
}

// ConferencePath uses TryOpen and turns the error into an empty answer; ConferenceName uses Open,
// which raises it.
TEST_F(ConferenceTest, MissingConferenceListEndsTheNameLookupButNotThePath) {
  EXPECT_EQ(ConferencePath(run(), 4).str(), "");
  EXPECT_EQ(ExitCodeOf([&] { ConferenceName(run(), 4); }), dos::kFileNotFound);
  EXPECT_NE(console_.find("CONFCFG.3"), std::string::npos) << console_;
}

// The 3 comes after the 5, so the answer is the highest number and not the last. The lower-case
// tag counts, the commented 9 does not, and a file without entries gives 0.
TEST_F(ConferenceTest, LastFileDirectoryIsTheHighestDeclared) {
  dir_.MakeDir("c2");
  dir_.MakeDir("c3");
  WriteConfCfg(ConfLine(Number3(2), "Two", dir_ / "c2") +
               ConfLine(Number3(3), "Three", dir_ / "c3"));
  dir_.Write("c2/CONFDATA.1",
             "CONF_FILEPATH 1 /f1\r\n; CONF_FILEPATH 9 /old\r\nconf_filepath 5 /f5\r\n\r\n"
             "CONF_NAME x\r\nCONF_FILEPATH 3 /f3\r\n");
  dir_.Write("c3/CONFDATA.1", "CONF_NAME Three\r\n");
  EXPECT_EQ(LastFileDirectory(run(), 2), 5);
  EXPECT_EQ(LastFileDirectory(run(), 3), 0);
}

TEST_F(ConferenceTest, LastFileDirectoryWithoutItsDataFileEndsTheProgram) {
  dir_.MakeDir("c2");
  WriteConfCfg(ConfLine(Number3(2), "Two", dir_ / "c2"));
  EXPECT_EQ(ExitCodeOf([&] { LastFileDirectory(run(), 2); }), dos::kFileNotFound);
  // A conference with no path looks in the root directory.
  console_.clear();
  EXPECT_EQ(ExitCodeOf([&] { LastFileDirectory(run(), 8); }), dos::kFileNotFound);
  // The console text was cleared first, so this path comes from the second failure: an empty
  // conference path followed by "\CONFDATA.1".
  EXPECT_NE(console_.find("\\CONFDATA.1"), std::string::npos) << console_;
}

// Conference 0 takes no position, which makes 4 the first and 9 the second. The NOTE line is not a
// listing, so 7 gives -1.
TEST_F(ConferenceTest, OrdinalCountsNonZeroListings) {
  dir_.Write("info/GRP.NFO", "CONFERENCE 0\r\nconference 4\r\nCONFERENCE 9\r\nNOTE 7\r\n");
  EXPECT_EQ(ConferenceOrdinal(run(), 9), 2);
  EXPECT_EQ(ConferenceOrdinal(run(), 4), 1);
  EXPECT_EQ(ConferenceOrdinal(run(), 5), -1);
  EXPECT_EQ(ConferenceOrdinal(run(), 7), -1);
  EXPECT_EQ(ConferenceOrdinal(run(), 0), 0);
}

// The listings 3, 6, 3 take positions 1, 2 and 3, and the later 3 replaces the earlier one. 8
// follows the empty line and is not reached.
TEST_F(ConferenceTest, OrdinalTakesTheLastListingAndStopsAtAnEmptyLine) {
  dir_.Write("info/GRP.NFO",
             "CONFERENCE 3\r\nCONFERENCE 6\r\nCONFERENCE 3\r\n\r\nCONFERENCE 8\r\n");
  EXPECT_EQ(ConferenceOrdinal(run(), 3), 3);
  EXPECT_EQ(ConferenceOrdinal(run(), 6), 2);
  EXPECT_EQ(ConferenceOrdinal(run(), 8), -1);
}

// The file is opened before conference 0 gets its early answer; testing for 0 first would hide the
// missing file.
TEST_F(ConferenceTest, OrdinalWithoutTheGroupFileEndsTheProgramEvenForConferenceZero) {
  EXPECT_EQ(ExitCodeOf([&] { ConferenceOrdinal(run(), 0); }), dos::kFileNotFound);
  EXPECT_EQ(ExitCodeOf([&] { ConferenceOrdinal(run(), 3); }), dos::kFileNotFound);
}

TEST_F(ConferenceTest, ConferenceCodesUseTheLowByteOfTheCurrentConference) {
  dir_.MakeDir("c5");
  WriteConfCfg(ConfLine(Number3(5), "Fifth_Conf", dir_ / "c5"));
  dir_.Write("c5/CONFDATA.1", "CONF_FILEPATH 12 /f\r\n");
  dir_.Write("info/GRP.NFO", "CONFERENCE 2\r\nCONFERENCE 5\r\n");
  run().info.SetU16(DoorInfo::kConference, 0x0105);  // 261; its low byte is 5
  // The name and directory lookups take a byte, so they see 5, while @CONFNUM@ prints the whole
  // 261.
  EXPECT_EQ(ExpandCodes(run(), "@CONFNAME@|@LASTDIR@|@CONFNUM@")[0].str(), "Fifth Conf|12|261");
  run().config.SetBool(BoardConfig::kConfOrdinals, true);
  // With ordinals on, the code shows the place of 5 in GRP.NFO, second after 2.
  EXPECT_EQ(ExpandCodes(run(), "@CONFNUM@")[0].str(), "2");
}

}  // namespace
}  // namespace kit
