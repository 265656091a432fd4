#include "kit/input/input.h"
#include "kit/output/status_bar.h"
#include "kit/supervision/watchdog.h"
#include "kit/sysop/chat.h"
#include "kit/sysop/sysop_keys.h"

namespace kit {
namespace {

// The chat asks when the sysop's key is waiting. WaitKey serves the caller first, so a
// caller's byte that came in meanwhile would be read as the sysop's and the caller's next
// byte would replace it in the same pass: take the waiting local key itself.
std::uint8_t TakeKey(DoorRun& run) {
  if (!run.machine.keyboard.KeyPressed()) return WaitKey(run);
  CheckTimeLeft(run);
  run.state().KeySource = kFromSysop;
  return run.machine.keyboard.ReadKey();
}

}  // namespace

std::uint8_t ChatGetKey(DoorRun& run) {
  run.state().LineCounter = 1;
  std::uint8_t key = TakeKey(run);
  if (key != 0 || run.state().KeySource != kFromSysop) return key;
  // A local extended key: its scan code is still waiting in the keyboard buffer.
  std::uint8_t scan = run.machine.keyboard.ReadKey();
  const SysopKeyResult result = SysopKeyDispatch(run, scan, SysopKeyReader::kChatGetKey);
  DrawStatusBar(run);
  // F1 ends the chat (its key is ESC); no other sysop key reaches it as a character.
  return result.used ? result.key : 0;
}

}  // namespace kit
