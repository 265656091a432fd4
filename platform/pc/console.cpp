/*
 * Turns characters into cells and cursor moves inside a window of the text screen. The cursor
 * lives in the video memory in screen coordinates, and the methods convert to and from window
 * positions. Text is split into drawn runs, which go into the cells a row at a time, and control
 * bytes, which go through Write(ch); both wrap and scroll through LineFeed, so the result is the
 * same either way.
 */
#include "platform/pc/console.h"

#include <algorithm>
#include <cstring>

namespace pc {

void Console::ResetTextMode() {
  // The rows and window are set before ClrScr, which clears only the window and uses the current
  // attribute.
  video_.Reset(25, video_.monochrome());
  x1_ = 1;
  y1_ = 1;
  x2_ = TextVideo::kColumns;
  y2_ = 25;
  attr_ = 0x07;
  ClrScr();
}

void Console::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > TextVideo::kColumns || y2 > video_.rows())
    return;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  video_.SetCursor(x1_, y1_);
}

void Console::GotoXY(int x, int y) {
  // In a window whose left edge is column 11, x = 3 is screen column 13; WhereX reverses this.
  int col = x1_ + x - 1;
  int row = y1_ + y - 1;
  if (x < 1 || y < 1 || col > x2_ || row > y2_) return;
  video_.SetCursor(col, row);
}

int Console::WhereX() const {
  return video_.cursor_col() - x1_ + 1;
}
int Console::WhereY() const {
  return video_.cursor_row() - y1_ + 1;
}

// A row of the window at a time: the screen is cleared at every start.
void Console::ClrScr() {
  for (int row = y1_; row <= y2_; ++row) video_.Fill(x1_, row, x2_ - x1_ + 1, ' ', attr_);
  video_.SetCursor(x1_, y1_);
}

void Console::ClrEol() {
  // Both ends count: from column 78 to an edge at 80, three cells are filled.
  const int col = video_.cursor_col();
  video_.Fill(col, video_.cursor_row(), x2_ - col + 1, ' ', attr_);
}

void Console::ScrollUp() {
  video_.ScrollUp(x1_, y1_, x2_, y2_, attr_);
}

void Console::LineFeed() {
  int row = video_.cursor_row();
  // The column is kept, so a bare LF moves straight down; on the last row the window's text moves
  // up instead of the cursor going down.
  if (row >= y2_) {
    ScrollUp();
    video_.SetCursor(video_.cursor_col(), y2_);
  } else {
    video_.SetCursor(video_.cursor_col(), row + 1);
  }
}

void Console::Write(std::uint8_t ch) {
  int col = video_.cursor_col();
  switch (ch) {
    case 13:
      video_.SetCursor(x1_, video_.cursor_row());
      return;
    case 10:
      LineFeed();
      return;
    case 8:
      // Stops at the window's left edge and does not climb to the row above.
      if (col > x1_) video_.SetCursor(col - 1, video_.cursor_row());
      return;
    case 7:
      if (bell_) bell_();
      return;
    default:
      break;
  }
  video_.Put(col, video_.cursor_row(), ch, attr_);
  // The wrap comes right after the last column is drawn, not with the next character, so filling
  // the bottom row scrolls at once.
  if (col >= x2_) {
    video_.SetCursor(x1_, video_.cursor_row());
    LineFeed();
  } else {
    video_.SetCursor(col + 1, video_.cursor_row());
  }
}

namespace {

// The bytes Write(ch) does not draw.
bool Drawn(char c) {
  return c != 13 && c != 10 && c != 8 && c != 7;
}

}  // namespace

// A run of drawn characters goes into its row's cells at once, up to the window's edge,
// where the cursor wraps as it does after one character.
void Console::WriteDrawnRows(std::string_view text) {
  while (!text.empty()) {
    int col = video_.cursor_col();
    int row = video_.cursor_row();
    // With the edge at 80, a cursor at 78 leaves room for 3. A cursor at or past the edge gets 1,
    // because Write(ch) also draws one character there and then wraps.
    std::size_t fit = col < x2_ ? static_cast<std::size_t>(x2_ - col + 1) : 1;
    std::size_t k = std::min(text.size(), fit);
    video_.PutRun(col, row, text.substr(0, k), attr_);
    // Five characters from column 78 put three here, wrap, and put two on the next row; exactly
    // three also wrap, with no text left.
    if (k == fit) {
      video_.SetCursor(x1_, row);
      LineFeed();
    } else {
      video_.SetCursor(col + static_cast<int>(k), row);
    }
    text.remove_prefix(k);
  }
}

void Console::Write(std::string_view text) {
  while (!text.empty()) {
    std::size_t n = 0;
    while (n < text.size() && Drawn(text[n])) ++n;
    // A control byte is taken singly, so every turn uses up at least one byte and the loop ends.
    if (n == 0) {
      Write(static_cast<std::uint8_t>(text[0]));
      n = 1;
    } else {
      WriteDrawn(text.substr(0, n));
    }
    text.remove_prefix(n);
  }
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write(13);
  Write(10);
}

std::string Console::ReadLine(std::size_t max_length,
                              const std::function<std::uint8_t()>& read_key) {
  std::string line;
  for (;;) {
    std::uint8_t ch = read_key ? read_key() : keyboard_.ReadKey();
    if (ch == 0) {
      keyboard_.ReadKey();  // an extended key means nothing to line input (its scan code waits)
      continue;
    }
    if (ch == 13) break;
    if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        // Step back, blank the cell, step back again: the cursor ends where the erased character
        // stood.
        Write(8);
        Write(' ');
        Write(8);
      }
      continue;
    }
    // At the limit further characters are neither stored nor echoed, while backspace and Enter
    // still work.
    if (line.size() < max_length) {
      line += static_cast<char>(ch);
      Write(ch);
    }
  }
  Write(13);
  Write(10);
  return line;
}

}  // namespace pc
