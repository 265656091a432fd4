/*
 * Runs the token functions on real files in a temporary directory: making, keeping, replacing and
 * refusing a token file, then comparing texts. Both file tests start from a token that
 * LoadOrCreateToken made, and their later steps depend on the file as the earlier ones left it.
 */
#include "tools/doorkit/web/web_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/testing/temp_dir_for_tests.h"
#include "tools/doorkit/board_file.h"

namespace doorkit::web {
namespace {

int Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  // Masks off the file type, so 0100600 gives 0600; a failed stat leaves 0, which no test here
  // expects.
  return st.st_mode & 07777;
}

TEST(WebToken, MadeOnceForTheSysopAloneThenKept) {
  dos::testing::TempDir dir;
  const std::string file = dir / "cfg/doorkit/web-token";
  const std::string token = LoadOrCreateToken(file);
  EXPECT_EQ(token.size(), 2 * kTokenBytes);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Mode(file), 0600);
  EXPECT_EQ(Mode(dir / "cfg/doorkit"), 0700);
  EXPECT_EQ(LoadOrCreateToken(file), token);
  EXPECT_EQ(ReadToken(file), token);
  const std::string replaced = ReplaceToken(file);
  EXPECT_NE(replaced, token);
  EXPECT_EQ(LoadOrCreateToken(file), replaced);
  EXPECT_EQ(Mode(file), 0600);
  EXPECT_NE(NewToken(), NewToken());
}

TEST(WebToken, AFileOthersMayReadOrThatHoldsNoTokenIsRefused) {
  dos::testing::TempDir dir;
  const std::string file = dir / "web-token";
  LoadOrCreateToken(file);
  chmod(file.c_str(), 0640);
  EXPECT_THROW(LoadOrCreateToken(file), BoardError);
  chmod(file.c_str(), 0600);
  dir.Write("web-token", "short\n");
  // Sets the mode the loader accepts, so that the refusal comes from the text: five characters,
  // not 64.
  chmod(file.c_str(), 0600);
  EXPECT_THROW(LoadOrCreateToken(file), BoardError);
  EXPECT_EQ(ReadToken(file), "");
  symlink(file.c_str(), (dir / "link").c_str());
  EXPECT_THROW(LoadOrCreateToken(dir / "link"), BoardError);
}

TEST(WebToken, ComparedWhole) {
  EXPECT_TRUE(TokensEqual("abc", "abc"));
  EXPECT_FALSE(TokensEqual("abc", "abd"));
  EXPECT_FALSE(TokensEqual("abc", "ab"));
  EXPECT_FALSE(TokensEqual("", "a"));
}

}  // namespace
}  // namespace doorkit::web
