/*
 * Checks the text of seven error constants, and 42 as a number that falls to the default; the
 * texts are compared by their characters, not by pointer.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos_file.h"

namespace dos {
namespace {

TEST(ErrorMeaning, NamesEveryDosNumber) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {kFileNotFound, "File not found"},
      {kPathNotFound, "Path not found"},
      {kTooManyOpenFiles, "Too many open files"},
      {kAccessDenied, "File access denied"},
      {kReadPastEnd, "Read past end of file"},
      {kDiskWriteError, "Disk write error"},
      {kFileNotOpen, "File not open"},
      {42, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ErrorMeaning(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace dos
