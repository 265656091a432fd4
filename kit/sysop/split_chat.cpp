// The split-screen chat: the sysop types in the upper half of the screen, the caller in
// the lower half, each half wrapping and scrolling on its own. The text is placed with
// cursor sequences, so the caller's screen shows the same picture as the sysop's.
#include "kit/comm/comm.h"
#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/files/display_file.h"
#include "kit/input/input.h"
#include "kit/output/capture.h"
#include "kit/output/output.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/chat.h"
#include "kit/sysop/chat_common.h"
#include "kit/sysop/sysop_keys.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::uint8_t kFirstColumn = 2, kWrapColumn = 78;
constexpr std::uint8_t kHalfWidth = kWrapColumn - kFirstColumn + 1;  // 77 typing columns
constexpr std::int16_t kNameColumn = 60, kNameWidth = 13;
using text::kEsc, text::kCr, text::kBs;

struct SplitHalf {
  SplitHalf(std::uint8_t first, std::uint8_t last) : first_row(first), last_row(last) {}
  std::uint8_t first_row, last_row;  // the half's typing rows
  std::uint8_t column = kFirstColumn;
  std::uint8_t row = first_row;
  text::PString<80> previous;  // the half's last completed line
  text::PString<80> current;   // its current line; the column is its length + 2
};

struct SplitChatState : ChatTurn {
  SplitChatState() : ChatTurn(ChatSide::kCaller, ChatSide::kSysop) {}
  SplitHalf sysop{2, 10};
  SplitHalf caller{12, 21};
  bool done = false;

  SplitHalf& Half(ChatSide s) { return s == ChatSide::kSysop ? sysop : caller; }
};

std::size_t WordCount(const text::Str& s) {
  std::size_t words = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++words;
  }
  return words;
}

// Blanks the half and shows its last two lines on its first two rows; typing goes on
// below them.
void ScrollHalf(DoorRun& run, SplitHalf& half, const text::Str& prefix) {
  for (std::uint8_t r = half.first_row; r <= half.last_row; ++r) {
    GotoXY(run, kFirstColumn, r);
    Print(run, text::Str::Repeat(' ', kHalfWidth));
  }
  GotoXY(run, kFirstColumn, half.first_row);
  PrintChatText(run, prefix, half.previous);
  GotoXY(run, kFirstColumn, half.first_row + 1);
  PrintChatText(run, prefix, half.current);
  half.column = kFirstColumn;
  half.row = half.first_row + 2;
}

void WrapHalf(DoorRun& run, SplitHalf& half, const text::Str& prefix, std::uint8_t ch) {
  text::Str word;
  if (ch != ' ' && WordCount(half.current) > 1 && half.current.back() != ' ') {
    std::size_t last_blank = half.current.view().rfind(' ');
    word = half.current.Copy(last_blank + 2, half.current.size());
    GotoXY(run, half.column, half.row);
    EraseBack(run, static_cast<std::uint8_t>(word.size()));
    half.current.Truncate(half.current.size() - word.size());
  }
  half.column = kFirstColumn;
  ++half.row;
  if (half.row > half.last_row) ScrollHalf(run, half, prefix);
  half.previous = half.current;
  half.current = word;
  GotoXY(run, half.column, half.row);
  PrintChatText(run, prefix, word);
  half.column = static_cast<std::uint8_t>(word.size() + kFirstColumn);
}

void HandleChar(DoorRun& run, SplitHalf& half, const text::Str& prefix, std::uint8_t ch) {
  if (ch == kBs) {
    if (half.column > kFirstColumn) {
      GotoXY(run, half.column, half.row);
      EraseBack(run, 1);
      --half.column;
      half.current.pop_back();
    }
    return;
  }
  if (ch == kCr) {
    half.column = kFirstColumn;
    ++half.row;
    GotoXY(run, half.column, half.row);
    return;
  }
  if (half.column > kWrapColumn) WrapHalf(run, half, prefix, ch);
  GotoXY(run, half.column, half.row);
  ++half.column;
  half.current += static_cast<char>(ch);
  PrintChatText(run, prefix, text::Str::Of(static_cast<char>(ch)));
}

void StartSplitChat(DoorRun& run, SplitChatState& chat) {
  WriteLog(run, "Sysop started splitchat.");
  WriteNodeStatus(run, NodeStatus::kInSysopChat, "");
  run.state().PagingOn = false;
  run.info.SetBool(DoorInfo::kPageRequest, false);
  DrawStatusBar(run);
  ShowSplitChatFrame(run);
  GotoXY(run, kNameColumn, 11);
  Print(run, text::FitText(run.config.SysopName(), kNameWidth, true));
  GotoXY(run, kNameColumn, 22);
  Print(run, text::FitText(run.info.UserName(), kNameWidth, true));
  run.state().PagingOn = false;  // the frame's display switched it on
  chat.prefix = ChatColourPrefix(run, chat.side);
}

// The split chat's column of the sysop keys (F1, Alt-V, Alt-R and Alt-Q); every other
// extended key does nothing. F1 gives ESC, which ends the chat.
void LocalExtendedKey(DoorRun& run, SplitChatState& chat, std::uint8_t scan) {
  const SysopKeyResult result = SysopKeyDispatch(run, scan, SysopKeyReader::kSplitChat);
  if (result.used && result.key == kEsc) chat.done = true;
}

// Whether either side had a key.
bool PollKeys(DoorRun& run, SplitChatState& chat) {
  // The caller's time runs on in a chat, and a quiet chat notices its end too.
  CheckTimeLeft(run);
  // The watch's own pass may have used the key it saw: then there is none to read.
  const bool local = Watchdog(run) && run.machine.keyboard.KeyPressed();
  if (local) {
    // Read straight from the keyboard, not through ChatGetKey: an extended key goes to the
    // split chat's own column of the sysop keys.
    std::uint8_t key = run.machine.keyboard.ReadKey();
    if (key == kEsc) {
      chat.done = true;
    } else if (key == 0) {
      LocalExtendedKey(run, chat, run.machine.keyboard.ReadKey());
    }
    chat.SysopKey(key);
  }
  const bool caller = TakeCallerKey(run, chat);
  return local || caller;
}

void TypeChar(DoorRun& run, SplitChatState& chat, std::uint8_t ch) {
  SplitHalf& half = chat.Half(chat.side);
  HandleChar(run, half, chat.prefix, ch);
  if (half.row > half.last_row) ScrollHalf(run, half, chat.prefix);
  if (ch == kCr) {
    half.previous = half.current;
    half.current.clear();
    const SplitHalf& other =
        chat.Half(chat.side == ChatSide::kSysop ? ChatSide::kCaller : ChatSide::kSysop);
    GotoXY(run, other.column, other.row);
  }
}

}  // namespace

void ShowSplitChatFrame(DoorRun& run) {
  DisplayFile(run, ChatTextDir(run) + "\\SPLIT");
}

void SplitChat(DoorRun& run) {
  SplitChatState chat;
  StartSplitChat(run, chat);
  while (!chat.done) {
    // A pass without a key waits on the host's inputs, as the key readers do.
    if (!PollKeys(run, chat)) run.machine.IdlePoll();
    if (auto ch = chat.TakePending(run)) TypeChar(run, chat, *ch);
  }
  PrintLn(run, "@CLS@");
  run.state().PagingOn = true;
  WriteLog(run, "Sysop ended splitchat.");
}

}  // namespace kit
