/*
 * Keeps the turn between sysop and caller: a key taken records its side and may leave one
 * character pending, and the end of the pass hands that character out after settling its side's
 * colour. Within a pass the sysop's key goes first and TakePending last, because the caller's key
 * replaces the sysop's and the colour prefix is renewed only in TakePending.
 */
#include "kit/sysop/chat_common.h"

#include "kit/comm/comm.h"
#include "kit/core/string_table.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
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

void PrintChatText(DoorRun& run, const text::Str& prefix, const text::Str& typed) {
  Print(run, prefix);
  PrintTyped(run, typed);
}

text::Str ChatTextDir(DoorRun& run) {
  std::uint8_t language = run.info.Language();
  if (language < kFirstLanguage || language > kLastLanguage) {
    language = kFirstLanguage;
    run.info.SetU8(DoorInfo::kLanguage, language);
  }
  return run.config.TextDir(language);
}

void ChatTurn::SysopKey(std::uint8_t key) {
  if (IsChatChar(key)) {
    pending = true;
    pending_char = key;
  }
  // A key that is no chat character, such as 27, leaves the pending one alone but still makes it
  // the sysop's turn.
  previous_side = side;
  side = ChatSide::kSysop;
}

std::optional<std::uint8_t> ChatTurn::TakePending(DoorRun& run) {
  if (side != previous_side) {
    prefix = ChatColourPrefix(run, side);
    previous_side = side;
  }
  if (!pending) return std::nullopt;
  pending = false;
  return pending_char;
}

bool TakeCallerKey(DoorRun& run, ChatTurn& turn) {
  if (!ComCharReady(run) || run.info.LocalOnly()) return false;
  std::uint8_t key = WaitKey(run);
  turn.pending = IsChatChar(key);
  turn.pending_char = key;
  turn.previous_side = turn.side;
  turn.side = ChatSide::kCaller;
  return true;
}

}  // namespace kit
