#include "kit/sysop/chat_common.h"

#include "kit/core/string_table.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::int16_t kSysopColourEntry = 10;
constexpr std::int16_t kCallerColourEntry = 11;
constexpr std::uint8_t kFirstLanguage = 1, kLastLanguage = 5;

}  // namespace

text::Str ChatColourPrefix(DoorRun& run, ChatSide side) {
  std::int16_t entry = side == ChatSide::kSysop ? kSysopColourEntry : kCallerColourEntry;
  return text::ExtractWord(GetStr(run, entry), 1);
}

text::Str ChatTextDir(DoorRun& run) {
  std::uint8_t language = run.info.Language();
  if (language < kFirstLanguage || language > kLastLanguage) {
    language = kFirstLanguage;
    run.info.SetU8(DoorInfo::kLanguage, language);
  }
  return run.config.TextDir(language);
}

}  // namespace kit
