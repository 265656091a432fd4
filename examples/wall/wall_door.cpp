/*
 * Shows the last lines of the wall, asks the caller for one more and adds it to the file. The wall
 * is read for display before the prompt; AddToWall reads it again under its own lock, so lines
 * added by other nodes while this caller types are kept.
 */
#include "wall_door.h"

#include <doorkit/door.h>

#include <algorithm>
#include <vector>

#include "wall_file.h"

namespace wall {
namespace {

// What callers wrote is printed as it stands: an @ in it is a character, never a code.
void ShowLine(kit::DoorRun& run, const WallLine& line) {
  kit::Print(run, "@X0B");
  kit::PrintTyped(run, line.name);
  kit::Print(run, "@X08: @X07");
  kit::PrintTyped(run, line.text);
  kit::PrintLn(run, "");
}

void ShowWall(kit::DoorRun& run, const WallSettings& settings) {
  const std::vector<WallLine> lines = ReadWall(settings.file);
  kit::PrintLn(run, "@X0F The Wall@X07");
  kit::PrintLn(run, "");
  if (lines.empty()) kit::PrintLn(run, "@X08Nobody has written here yet.@X07");
  const std::size_t shown = static_cast<std::size_t>(std::max(0, settings.shown));
  // With 12 lines and 10 to show, i starts at 2. The sizes are unsigned, so the comparison must
  // come before the subtraction, which would wrap on a short wall.
  for (std::size_t i = lines.size() > shown ? lines.size() - shown : 0; i < lines.size(); ++i)
    ShowLine(run, lines[i]);
  kit::PrintLn(run, "");
}

}  // namespace

void WallDoor(kit::DoorRun& run, const WallSettings& settings) {
  kit::DoorStartup(run);
  ShowWall(run, settings);
  kit::Print(run, "@X0EYour line@X07 (Enter to leave it): ");
  const text::Str typed = kit::InputLine(run, static_cast<std::int16_t>(settings.longest));
  const std::string text(typed.view());
  // A line of blanks is no line.
  if (text.find_first_not_of(' ') != std::string::npos) {
    const std::string name(kit::CallerName(run).view());
    const std::string error = AddToWall(settings.file, {name, text});
    if (error.empty())
      kit::PrintLn(run, "@X0AYour line is on the wall.@X07");
    else
      kit::PrintLn(run, "@X0CThe wall could not take your line.@X07");
  }
  kit::DoorDone(run);
}

}  // namespace wall
