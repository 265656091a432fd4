// The caller's terminal in a scripted call: what the door sent on the line, drawn by a VT
// terminal emulator (libvterm) with a code page 437 font, read back as cells.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "kit/testing/door_test_kit.h"

namespace kit::testing {

class TerminalEmulator {
 public:
  TerminalEmulator(int columns, int rows);
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  // Bytes from the line, code page 437; a sequence split across feeds resumes.
  void Feed(std::string_view bytes);
  // What the terminal answers (a cursor position report, say) goes here; nothing answers
  // while it is unset.
  void OnReply(std::function<void(std::string_view)> reply);
  // The terminal takes a new size; what it showed stays where it fits.
  void Resize(int columns, int rows);
  // Every cell, row by row from the top left.
  std::vector<ScreenCell> Cells() const;
  int columns() const;
  int rows() const;
  // The cursor, 1-based.
  int CursorColumn() const;
  int CursorRow() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit::testing
