#include "kit/core/board_config.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

// A door record's language byte is the board's to write; one outside the five text
// directories must not read other fields, nor bytes past the record, as a directory.
TEST(BoardConfig, LanguageOutsideTheTableUsesLanguageOnesTextDirectory) {
  BoardConfig config;
  for (int language = 1; language <= 5; ++language)
    config.SetStr(BoardConfig::kTextDir.At(language), "C:\\TEXT" + std::to_string(language));
  for (int language = 1; language <= 5; ++language)
    EXPECT_EQ(config.TextDir(language).str(), "C:\\TEXT" + std::to_string(language));
  for (int language : {0, 6, 11, 87, 88, 200, 255})
    EXPECT_EQ(config.TextDir(language).str(), "C:\\TEXT1") << language;
}

}  // namespace
}  // namespace kit
