/*
 * Checks the map produced by good values and the full message for bad ones, so rewording a message
 * in the parser means changing it here too.
 */
#include "platform/dos/drive_map.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(ParseDriveMap, ReadsLetterDirectoryPairs) {
  std::map<char, std::string> drives;
  EXPECT_EQ(ParseDriveMap("C=/srv/bbs,D=/mnt/cd", drives), "");
  EXPECT_EQ(drives, (std::map<char, std::string>{{'C', "/srv/bbs"}, {'D', "/mnt/cd"}}));
  // The lower-case e is stored as E, and the result replaces C and D from the call before instead
  // of joining them.
  EXPECT_EQ(ParseDriveMap("e=/x=y z", drives), "");  // after the first '=' all is directory
  EXPECT_EQ(drives, (std::map<char, std::string>{{'E', "/x=y z"}}));
  EXPECT_EQ(ParseDriveMap("", drives), "");
  EXPECT_TRUE(drives.empty());
}

TEST(ParseDriveMap, MalformedValuesSayWhatIsWrong) {
  // Letters are not trimmed or shortened: " C" and "C:" are two characters and so no drive letter.
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {"C", "entry \"C\" has no '=' (expected LETTER=DIRECTORY entries separated by commas)"},
      {"/srv/bbs",
       "entry \"/srv/bbs\" has no '=' (expected LETTER=DIRECTORY entries separated by commas)"},
      {"C=/a,,D=/b", "empty entry (expected LETTER=DIRECTORY entries separated by commas)"},
      {"C=/a,", "empty entry (expected LETTER=DIRECTORY entries separated by commas)"},
      {",C=/a", "empty entry (expected LETTER=DIRECTORY entries separated by commas)"},
      {"C:=/a", "entry \"C:=/a\": \"C:\" is not a drive letter A-Z"},
      {"=/a", "entry \"=/a\": \"\" is not a drive letter A-Z"},
      {"1=/a", "entry \"1=/a\": \"1\" is not a drive letter A-Z"},
      {" C=/a", "entry \" C=/a\": \" C\" is not a drive letter A-Z"},
      {"CD=/a", "entry \"CD=/a\": \"CD\" is not a drive letter A-Z"},
      {"C=", "entry \"C=\" gives drive C no directory"},
      {"C=/a,c=/b", "drive C is mapped twice"},
  };
  for (const Case& c : cases) {
    // The map starts with an entry that no case mentions, so a partial result would show.
    // "C=/a,c=/b" has a good first entry before it fails, yet only Z may remain.
    std::map<char, std::string> drives{{'Z', "/kept"}};
    EXPECT_EQ(ParseDriveMap(c.value, drives), c.error) << c.value;
    EXPECT_EQ(drives, (std::map<char, std::string>{{'Z', "/kept"}})) << c.value;
  }
}

}  // namespace
}  // namespace dos
