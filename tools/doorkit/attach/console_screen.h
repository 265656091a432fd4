// The door's screen as `doorkit attach` receives it, read back into cells: the drawing a
// console viewer gets (ScreenRenderer's own sequences: clear, cursor moves, SGR colours,
// UTF-8 glyphs, the cursor shown or hidden) applied to a text screen of its own, so a
// terminal of another size can be shown any part of it. A sequence split across two
// feeds resumes where it stopped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/text_video.h"

namespace host {

class ConsoleScreen {
 public:
  // The drawing, as ConsoleStream passes it on (announcements already taken out).
  void Feed(std::string_view drawing);
  // The screen's rows as the door announced them; the cells are kept.
  void SetRows(int rows) { video_.SetRows(rows); }
  void Reset() { *this = ConsoleScreen(); }

  const pc::TextVideo& video() const { return video_; }

 private:
  enum class State { kText, kEsc, kCsi };
  void Csi(char final_char);
  void Sgr();
  void Glyph(char32_t cp);

  pc::TextVideo video_;
  State state_ = State::kText;
  std::string params_;
  std::uint8_t attr_ = 0x07;
  int col_ = 1, row_ = 1;
  char32_t cp_ = 0;  // a UTF-8 sequence being read
  int more_ = 0;     // its bytes still to come
};

}  // namespace host
