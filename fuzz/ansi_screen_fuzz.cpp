// The local ANSI emulator on any stream from the caller, on a full 25-row screen and in
// the window below the status bar with a caller who claims more lines than the window
// has. After every byte the cursor is inside the window, the window is where the door
// put it, and the open sequence has not outgrown its limit.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "kit/output/ansi_screen.h"

namespace {

struct Layout {
  bool status_bar;
  int window_top;
  std::uint8_t page_length;
};
constexpr Layout kLayouts[] = {{false, 1, 24}, {true, 3, 60}};

void Prepare(kit::DoorRun& run, const Layout& layout) {
  run.state().ScreenRows = 25;
  run.info.SetU8(kit::DoorInfo::kPageLength, layout.page_length);
  run.info.SetBool(kit::DoorInfo::kStatusBarShown, layout.status_bar);
  run.machine.console.ResetTextMode();
  run.machine.console.Window(1, layout.window_top, 80, 25);
  kit::AnsiReset(run);
}

void CheckScreen(kit::DoorRun& run, const Layout& layout) {
  const pc::Console& c = run.machine.console;
  fuzz::Check(c.window_left() == 1 && c.window_top() == layout.window_top &&
                  c.window_right() == 80 && c.window_bottom() == 25,
              "the window stays where the door put it");
  const int width = c.window_right() - c.window_left() + 1;
  const int height = c.window_bottom() - c.window_top() + 1;
  fuzz::Check(c.WhereX() >= 1 && c.WhereX() <= width, "cursor column inside the window");
  fuzz::Check(c.WhereY() >= 1 && c.WhereY() <= height, "cursor row inside the window");
  fuzz::Check(run.ansi.pendingSequence.size() <= kit::kMaxAnsiSequence,
              "open sequence within its limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const Layout& layout : kLayouts) {
    fuzz::FuzzDoor door;
    Prepare(door.run(), layout);
    for (std::size_t i = 0; i < size; ++i) {
      kit::AnsiPutChar(door.run(), data[i]);
      CheckScreen(door.run(), layout);
    }
  }
  return 0;
}
