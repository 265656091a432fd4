#include "kit/output/local_screen.h"

#include "kit/output/status_bar.h"
#include "platform/pc/text_video.h"

namespace kit {

// The bar's rows are spared while it is shown; the cursor ends at the window's top left
// either way (the bar's redraw puts back the cursor it found).
void ClearLocalScreen(DoorRun& run) {
  pc::Console& c = run.machine.console;
  int rows = run.state().ScreenRows;
  if (run.info.StatusBarShown()) {
    c.ClrScr();
    c.Window(1, kStatusBarRows + 1, pc::TextVideo::kColumns, rows);
    DrawStatusBar(run);
  } else {
    c.Window(1, 1, pc::TextVideo::kColumns, rows);
    c.ClrScr();
  }
}

}  // namespace kit
