/*
 * Takes the caller from the title to the end of the page. PagerMain starts the door, draws the
 * title, asks for a reason and pages; PagerState carries the reason and the PageRequested flag
 * from AskChatReason to PageSysop, which returns at once while the flag is false. The animation is
 * a table of 48 frames built at compile time, with one tone to a frame.
 */
#include "pager/pager.h"

#include <array>

#include "kit/comm/shutdown.h"
#include "kit/core/node_status.h"
#include "kit/core/node_status_file.h"
#include "kit/core/page_command.h"
#include "kit/input/input.h"
#include "kit/output/output.h"
#include "kit/run/startup.h"
#include "kit/sysop/sysop_keys.h"

namespace pager {
namespace {

constexpr std::uint16_t kToneBaseHz = 100;
// Next(300) gives 0 to 299, so tones lie between 100 and 399 Hz.
constexpr std::uint32_t kToneSpreadHz = 300;
constexpr std::uint32_t kToneMs = 150;
constexpr int kFrames = 48;
constexpr char kCross = '\xD7';  // the box-drawing cross of the PC set
constexpr const char* kReasonLabel = "@X03ChAt REASON: ";

bool SysopAvailable(const kit::DoorRun& run) {
  return run.info.U8(kit::DoorInfo::kSysopAvailable) == 1;
}

// One frame: the colour code and glyph it prints, or nothing for the two frames that only
// move the cursor.
struct Frame {
  const char* colour;
  char glyph;
};

constexpr const char* kLight = "@X0B";
constexpr const char* kDark = "@X03";

// The parts must add up to kFrames: 3 + 20 + 2 + 20 + 3 = 48. One too many fails the build; a
// missing one leaves a null colour, drawn as a cursor move.
constexpr std::array<Frame, kFrames> BuildFrames() {
  std::array<Frame, kFrames> f{};
  const char run5[] = {'X', 'x', 'x', 'X', kCross};
  int i = 0;
  for (char c : {'x', 'X', kCross}) f[i++] = {kLight, c};
  const char* groups[] = {kDark, kLight, kDark, kLight};
  for (const char* colour : groups)
    for (char c : run5) f[i++] = {colour, c};
  f[i++] = {nullptr, 0};
  f[i++] = {nullptr, 0};
  for (const char* colour : groups)
    for (char c : run5) f[i++] = {colour, c};
  for (char c : {'X', 'x', 'x'}) f[i++] = {kDark, c};
  return f;
}

constexpr std::array<Frame, kFrames> kFrameTable = BuildFrames();

void DrawFrame(kit::DoorRun& run, const Frame& frame) {
  if (!frame.colour) {
    kit::CursorRight(run, 1);
    return;
  }
  kit::Print(run, text::Str(frame.colour) + frame.glyph);
}

void Tone(kit::DoorRun& run) {
  pc::Machine& m = run.machine;
  m.random.Randomize(m.Now());
  m.speaker.Sound(static_cast<std::uint16_t>(kToneBaseHz + m.random.Next(kToneSpreadHz)));
  m.DelayMs(kToneMs);
  m.speaker.NoSound();
}

}  // namespace

void ShowTitle(kit::DoorRun& run) {
  kit::PrintLn(run, "@CLS@");
  kit::GotoXY(run, 1, 4);
  for (int n = 1; n <= kTitleArtLines; ++n) kit::PrintLn(run, text::Str(TitleArtLine(n)));
}

void AskChatReason(kit::DoorRun& run, PagerState& pager) {
  kit::GotoXY(run, 8, 9);
  if (!SysopAvailable(run)) {
    kit::Print(run, "           @X02 SORRY @SYSOP@ iS NOt At hOME           ");
    return;
  }
  kit::Print(run, "@X02 ChAt REASON:@X07");
  pager.ChatReason = kit::InputLine(run, 38);
  pager.typed_reason = pager.ChatReason;
  // Refuses an empty reason, a single space and one that starts below the space; two spaces pass,
  // being longer than one.
  if (pager.ChatReason <= text::PString<45>(" ")) {
    kit::GotoXY(run, 9, 9);
    kit::Print(run, "           @X02 tYPE MORE tHEN NOthING!!              ");
    pager.PageRequested = false;
    return;
  }
  kit::GotoXY(run, 9, 9);
  kit::Print(run, "           @X02 PlEASE WAit PAGiNG @SYSOP@            ");
  kit::GotoXY(run, 16, 7);
  // The label takes 17 of the 45 characters, so 28 of a 38-character reason remain; typed_reason
  // was copied earlier and keeps them all.
  pager.ChatReason = text::Str(kReasonLabel) + pager.ChatReason;
  // The label's colour code is the pager's; the reason is the caller's and shown as typed.
  const text::Str label(kReasonLabel);
  kit::PrintLocal(run, label);
  kit::PrintLocalTyped(run, pager.ChatReason.Copy(label.size() + 1, pager.ChatReason.size()));
  pager.PageRequested = true;
}

void PageSysop(kit::DoorRun& run, PagerState& pager) {
  if (!SysopAvailable(run) || !pager.PageRequested) return;
  kit::StartPageCommand(run, pager.typed_reason);
  kit::GotoXY(run, 10, 11);
  for (pager.frame = 1;; ++pager.frame) {
    DrawFrame(run, kFrameTable[pager.frame - 1]);
    Tone(run);
    // Checked after the tone, so the frame under way is finished. A key in frame 3 sets frame to
    // 48 and leaves by the same test as the last frame.
    if (kit::KeyWaiting(run)) pager.frame = kFrames;
    if (pager.frame == kFrames) break;
  }
  // Comes before AnswerPageKey so that the page is over when a chat begins.
  kit::EndPage(run);
  // A sysop key that stopped the paging is answered here (F1 chats, Alt-H hangs up): the
  // board the door now runs under never reads its keyboard. Any other key stays unread.
  const bool answered = kit::AnswerPageKey(run);
  kit::GotoXY(run, 8, 9);
  if (!answered && !kit::KeyWaiting(run))
    kit::Print(run, " @X02 i tHINK @SYSOP@ dOSENt WhANt tO ChAt With YOU :)  ");
}

int PagerMain(kit::DoorRun& run, PagerState& pager) {
  kit::DoorStartup(run);
  kit::WriteNodeStatus(run, kit::NodeStatus::kPagingSysop, "");
  ShowTitle(run);
  AskChatReason(run, pager);
  PageSysop(run, pager);
  // A dos::ProgramExit thrown by an earlier step skips this, so that ending is not recorded as a
  // normal one.
  kit::WriteNodeStatus(run, kit::NodeStatus::kEndedNormally, "");
  kit::GotoXY(run, 1, 12);
  kit::DoorDone(run);
  return 0;
}

}  // namespace pager
