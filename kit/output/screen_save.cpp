/*
 * Copies the local text screen and its cursor into one block held by the run, puts them back
 * later, and uses that pair to carry the screen across a change between 25 and 50 rows. Saving and
 * restoring both size the copy from the board's mode flags, or from the door's row count when no
 * flag is set. The toggle saves under the old flags and restores under the new ones.
 */
#include "kit/output/screen_save.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/output/status_bar.h"
#include "platform/pc/text_video.h"

namespace kit {

namespace {

constexpr int kColumns = pc::TextVideo::kColumns;

struct ScreenMode {
  std::size_t flag;
  int rows;
};
// Searched from the top, so with several flags set the smallest row count wins.
constexpr std::array<ScreenMode, 6> kScreenModes = {{
    {BoardConfig::kLines25, 25},
    {BoardConfig::kLines30, 30},
    {BoardConfig::kLines34, 34},
    {BoardConfig::kLines43, 43},
    {BoardConfig::kLines50, 50},
    {BoardConfig::kLines60, 60},
}};

int WindowTop(const DoorRun& run) {
  return run.info.StatusBarShown() ? 3 : 1;
}

}  // namespace

std::span<std::uint8_t> TextVideoMemory(DoorRun& run) {
  pc::TextVideo& video = run.machine.video;
  std::uint16_t segment =
      run.config.Monochrome() ? pc::TextVideo::kMonoSegment : pc::TextVideo::kColourSegment;
  if (segment != video.segment()) return {};
  return video.mutable_memory();
}

std::size_t ScreenModeBytes(DoorRun& run) {
  for (const ScreenMode& mode : kScreenModes)
    if (run.config.Bool(mode.flag)) return static_cast<std::size_t>(kColumns * mode.rows * 2);
  return static_cast<std::size_t>(kColumns * run.state().ScreenRows * 2);
}

void SaveScreen(DoorRun& run) {
  std::size_t size = ScreenModeBytes(run);
  auto image = std::make_unique<std::vector<std::uint8_t>>(ScreenImage::kBlockBytes, 0);
  std::span<std::uint8_t> memory = TextVideoMemory(run);
  // Cells beyond the adapter's memory read as nothing.
  if (!memory.empty()) std::memcpy(image->data(), memory.data(), std::min(size, memory.size()));
  std::vector<std::uint8_t>& block = *image;
  // Low byte first: 25 rows are 80 * 25 * 2 = 4000 bytes, 0FA0h, stored as A0h, 0Fh.
  block[ScreenImage::kSavedBytes] = static_cast<std::uint8_t>(size & 0xFF);
  block[ScreenImage::kSavedBytes + 1] = static_cast<std::uint8_t>(size >> 8);
  block[ScreenImage::kCursorColumn] = static_cast<std::uint8_t>(run.machine.console.WhereX());
  block[ScreenImage::kCursorRow] = static_cast<std::uint8_t>(run.machine.console.WhereY());
  run.SavedScreen = std::move(image);
}

void RestoreScreen(DoorRun& run) {
  if (!run.SavedScreen) return;
  const std::vector<std::uint8_t>& block = *run.SavedScreen;
  std::size_t saved = block[ScreenImage::kSavedBytes] | block[ScreenImage::kSavedBytes + 1] << 8;
  // The mode may have changed since the save. From 25 to 50 rows the 4000 saved bytes go back;
  // from 50 to 25 only the first 4000 of 8000 do, the top 25 rows.
  std::size_t size = std::min(ScreenModeBytes(run), saved);
  std::span<std::uint8_t> memory = TextVideoMemory(run);
  if (!memory.empty()) std::memcpy(memory.data(), block.data(), std::min(size, memory.size()));
  run.machine.console.GotoXY(block[ScreenImage::kCursorColumn], block[ScreenImage::kCursorRow]);
  // An image serves one restore; a second call finds nothing and returns.
  run.SavedScreen.reset();
}

void ReleaseSavedScreen(DoorRun& run) {
  run.SavedScreen.reset();
}

// Only the door's idea of the screen height changes; the adapter's mode stays as it is.
void ToggleScreenRows(DoorRun& run) {
  pc::Console& c = run.machine.console;
  // The image includes the bar's rows, and the restore below writes them back, so the bar has to
  // be current before the save.
  DrawStatusBar(run);
  int y = c.WhereY();
  int x = c.WhereX();
  SaveScreen(run);
  bool to_50 = run.config.Lines25();
  run.config.SetBool(BoardConfig::kLines25, !to_50);
  run.config.SetBool(BoardConfig::kLines50, to_50);
  run.state().ScreenRows = to_50 ? 50 : 25;
  c.ClrScr();
  c.Window(1, WindowTop(run), kColumns, run.state().ScreenRows);
  DrawStatusBar(run);
  RestoreScreen(run);
  // Back to 25 rows, a cursor that was below the new window moves up by 25 rows.
  int last_row = run.info.StatusBarShown() ? 23 : 25;
  c.GotoXY(x, !to_50 && y > last_row ? y - 25 : y);
  ShowCursor(run);
}

}  // namespace kit
