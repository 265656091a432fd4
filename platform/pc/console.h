// The console text layer over text video memory: a text window, a cursor inside it, the
// current colours, clearing, and writing characters and lines with wrap and scroll.
// Positions given to and taken from it are relative to the window, from 1.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc/bios_keyboard.h"
#include "platform/pc/text_video.h"

namespace pc {

class Console {
 public:
  Console(TextVideo& video, BiosKeyboard& keyboard) : video_(video), keyboard_(keyboard) {}

  // 80x25 colour text mode: clears the screen, removes the window, light grey on black.
  void ResetTextMode();

  // The window in screen coordinates; an impossible window is ignored. The cursor goes
  // to the window's top left corner.
  void Window(int x1, int y1, int x2, int y2);
  int window_left() const { return x1_; }
  int window_top() const { return y1_; }
  int window_right() const { return x2_; }
  int window_bottom() const { return y2_; }

  // Cursor inside the window; a position outside it is ignored.
  void GotoXY(int x, int y);
  int WhereX() const;
  int WhereY() const;

  // Colours: a foreground of 16 or more is its value modulo 16, blinking; a background is
  // taken modulo 8.
  void TextColor(int colour) {
    attr_ = static_cast<std::uint8_t>((attr_ & kAttrBackground) | (colour & kAttrForeground) |
                                      (colour >= 16 ? kAttrBlink : 0));
  }
  void TextBackground(int colour) {
    attr_ = static_cast<std::uint8_t>((attr_ & (kAttrBlink | kAttrForeground)) |
                                      ((colour << 4) & kAttrBackground));
  }
  // Both at once, as TextColor and then TextBackground set them.
  void TextColours(int foreground, int background) {
    attr_ = static_cast<std::uint8_t>((foreground & kAttrForeground) |
                                      (foreground >= 16 ? kAttrBlink : 0) |
                                      ((background << 4) & kAttrBackground));
  }
  std::uint8_t text_attr() const { return attr_; }
  void SetTextAttr(std::uint8_t attr) { attr_ = attr; }

  void ClrScr();
  void ClrEol();

  // One character: CR to column 1, LF down (scrolling on the last row), BS one column
  // left, BEL sounds the bell; every other byte is drawn at the cursor, wrapping at the
  // window's right edge.
  void Write(std::uint8_t ch);
  void Write(std::string_view text);
  // A text of characters that Write(ch) draws (no CR, LF, BS or BEL): as Write, row by
  // row into the cells without looking at each character.
  void WriteDrawn(std::string_view text) {
    int col = video_.cursor_col();
    if (text.empty() || col >= x2_ || text.size() > static_cast<std::size_t>(x2_ - col))
      return WriteDrawnRows(text);
    video_.PutRunAtCursor(text, attr_);  // ends short of the window's edge
  }
  // The characters at the front of `text` that `drawn` marks (all of them characters
  // that Write(ch) draws), written as WriteDrawn writes them, in the same pass that finds
  // where they end; how many they are.
  std::size_t WriteDrawnWhile(std::string_view text, const std::array<bool, 256>& drawn) {
    const int col = video_.cursor_col();
    if (col < x2_) {
      const std::size_t room = std::min(text.size(), static_cast<std::size_t>(x2_ - col));
      std::size_t n = video_.PutRunAtCursorWhile(text.substr(0, room), attr_, drawn);
      if (n < room || n == text.size() || !drawn[static_cast<std::uint8_t>(text[n])]) return n;
      video_.SetCursor(col, video_.cursor_row());
    }
    // The run reaches the window's last column: it is written again from its start, row
    // by row.
    std::size_t n = 0;
    while (n < text.size() && drawn[static_cast<std::uint8_t>(text[n])]) ++n;
    WriteDrawnRows(text.substr(0, n));
    return n;
  }
  void WriteLine(std::string_view text);  // the text, then CR LF

  // Plain line input: keys echoed at the cursor, backspace edits, CR ends (not stored).
  // Each key comes from `read_key` when given (a wait the caller keeps watch over), else
  // from the keyboard.
  std::string ReadLine(std::size_t max_length = 255,
                       const std::function<std::uint8_t()>& read_key = nullptr);

  void SetBell(std::function<void()> bell) { bell_ = std::move(bell); }
  TextVideo& video() { return video_; }

 private:
  void LineFeed();
  void WriteDrawnRows(std::string_view text);
  void ScrollUp();

  TextVideo& video_;
  BiosKeyboard& keyboard_;
  std::function<void()> bell_;
  int x1_ = 1, y1_ = 1, x2_ = TextVideo::kColumns, y2_ = 25;
  std::uint8_t attr_ = 0x07;
};

}  // namespace pc
