// The line chat: sysop and caller type into one shared line, each side in its own colour,
// with word wrap at column 78 and the substitutions of WORDWRAP.CFG.
#include <vector>

#include "kit/comm/comm.h"
#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/core/runtime_error.h"
#include "kit/files/display_file.h"
#include "kit/input/input.h"
#include "kit/output/capture.h"
#include "kit/output/output.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/chat.h"
#include "kit/sysop/chat_common.h"
#include "platform/dos/dos_file.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::size_t kMaxSubstitutions = 25;
constexpr std::int16_t kEntryWidth = 45;
constexpr std::size_t kWrapColumn = 78;
constexpr std::uint8_t kStartScreenMode = 2;  // CHATSTA1; every other mode CHATSTAR
using text::kEsc, text::kCr, text::kBs;

using Substitution = text::PString<kEntryWidth>;

struct LineChatState : ChatTurn {
  LineChatState() : ChatTurn(ChatSide::kSysop, ChatSide::kCaller) {}
  std::vector<Substitution> table;
  text::Str line;  // what is typed on the current screen line, without colour codes
  bool done = false;

  // The screen column of the next character: the line's length + 1.
  std::size_t Column() const { return line.size() + 1; }
};

text::Str Underscores(const text::Str& s) {
  text::Str r;
  for (char c : s) r += c == '_' ? ' ' : c;
  return r;
}

std::vector<Substitution> LoadSubstitutions(DoorRun& run) {
  std::vector<Substitution> table;
  text::Str path = run.config.StringDir() + "\\WORDWRAP.CFG";
  dos::TextFile file;
  if (file.OpenRead(run.dos, path.view()) != dos::kOk) return table;
  do {
    text::Str line;
    int error = file.ReadLine(line);
    // Reading at the end gives an empty line, so an empty file gives one blank entry.
    if (error != dos::kOk) RunTimeError(run, error, path.view());
    table.push_back(text::FitText(line, kEntryWidth, true));
  } while (!file.Eof() && table.size() < kMaxSubstitutions);
  file.Close();
  return table;
}

void WrapLine(DoorRun& run, LineChatState& chat) {
  std::size_t last_blank = chat.line.view().rfind(' ');
  if (last_blank != std::string_view::npos && chat.line.back() != ' ') {
    // Carry the last word over to the new line.
    text::Str word = chat.line.Copy(last_blank + 2, chat.line.size());
    EraseBack(run, static_cast<std::uint8_t>(word.size()));
    PrintLn(run, "");
    PrintTyped(run, word);
    chat.line = word;
  } else {
    PrintLn(run, "");
    chat.line.clear();
  }
}

bool LineEndsWith(const text::Str& line, const text::Str& key) {
  if (line.size() < key.size()) return false;
  return text::UpperCase(line.Copy(line.size() - key.size() + 1, key.size())) == key;
}

void Substitute(DoorRun& run, LineChatState& chat) {
  for (const Substitution& entry : chat.table) {
    text::Str key_word = text::ExtractWord(entry, 1);
    // A blank table line has no key (its first word reads as a lone blank): it must
    // neither eat the blanks typed nor break lines, so it changes nothing.
    if (key_word.empty() || key_word == " ") continue;
    text::Str key = Underscores(text::UpperCase(key_word));
    text::Str replacement = Underscores(text::ExtractWord(entry, 2));
    if (!LineEndsWith(chat.line, key)) continue;
    EraseBack(run, static_cast<std::uint8_t>(key.size()));
    chat.line.Truncate(chat.line.size() - key.size());
    if (chat.Column() + replacement.size() > kWrapColumn) {
      PrintLn(run, "");
      Print(run, chat.prefix + replacement);
      chat.line = replacement;
    } else {
      Print(run, chat.prefix + replacement);
      chat.line += replacement;
    }
  }
}

void HandleChar(DoorRun& run, LineChatState& chat, std::uint8_t ch) {
  if (chat.Column() > kWrapColumn && ch != kCr && ch != kBs && ch != ' ') WrapLine(run, chat);
  if (ch == kBs) {
    // Backspace stays on the current line: it never joins the previous one.
    if (chat.Column() > 1) {
      EraseBack(run, 1);
      chat.line.pop_back();
    }
  } else if (ch == kCr) {
    PrintLn(run, "");
    chat.line.clear();
  } else {
    PrintChatText(run, chat.prefix, text::Str::Of(static_cast<char>(ch)));
    chat.line += static_cast<char>(ch);
    Substitute(run, chat);
  }
}

void StartLineChat(DoorRun& run, LineChatState& chat, std::uint8_t mode) {
  WriteLog(run, "Sysop started linechat.");
  WriteNodeStatus(run, NodeStatus::kInSysopChat, "");
  chat.table = LoadSubstitutions(run);
  run.info.SetBool(DoorInfo::kPageRequest, false);
  DrawStatusBar(run);
  text::Str dir = ChatTextDir(run);
  DisplayFile(run, dir + (mode == kStartScreenMode ? "\\CHATSTA1" : "\\CHATSTAR"));
  run.state().PagingOn = false;
  chat.prefix = ChatColourPrefix(run, chat.side);
}

// Whether either side had a key.
bool PollKeys(DoorRun& run, LineChatState& chat) {
  // The caller's time runs on in a chat, and a quiet chat notices its end too.
  CheckTimeLeft(run);
  const bool local = Watchdog(run);
  if (local) {
    std::uint8_t key = ChatGetKey(run);
    // Only the sysop's ESC (or F1) ends the chat.
    if (key == kEsc && run.state().KeySource == kFromSysop) {
      chat.done = true;
    }
    chat.SysopKey(key);
  }
  // The caller's ESC is no character and ends nothing.
  const bool caller = TakeCallerKey(run, chat);
  return local || caller;
}

}  // namespace

void LineChat(DoorRun& run, std::uint8_t mode) {
  LineChatState chat;
  StartLineChat(run, chat, mode);
  while (!chat.done) {
    // A pass without a key waits on the host's inputs, as the key readers do.
    if (!PollKeys(run, chat)) run.machine.IdlePoll();
    if (auto ch = chat.TakePending(run)) HandleChar(run, chat, *ch);
  }
  DisplayFile(run, ChatTextDir(run) + "\\CHATEND");
  run.state().PagingOn = true;
  WriteLog(run, "Sysop ended linechat.");
}

}  // namespace kit
