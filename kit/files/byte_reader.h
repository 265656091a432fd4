// A display file read character by character, as a DOS text file gives them: carriage
// returns and line feeds come through as they stand, and the file ends at its last byte
// or at a control-Z.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/core/door_run.h"

namespace kit {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  ~ByteReader() { Close(); }

  // False when the path names no readable normal file.
  bool Open(DoorRun& run, std::string_view dos_path);
  // At the end of the data or at a control-Z.
  bool Eof();
  // The next character; false (nothing consumed) at the end. A read error ends the
  // program with the run-time's disk read error.
  bool Get(std::uint8_t& c);
  // The characters ahead that are read from the file already, up to a control-Z (the
  // buffer is filled when it is empty): empty at the end. Skip consumes the first `n`.
  std::string_view Buffered() {
    // Before the first control-Z in the buffer nothing is at its end: the common case.
    if (pos_ < stop_) return std::string_view(buffer_.data() + pos_, stop_ - pos_);
    return BufferedAfterLook();
  }
  void Skip(std::size_t n) { pos_ += n; }
  // Every character read so far is taken and the file may hold more: the next Eof or
  // Buffered reads on, over the characters Buffered gave.
  bool UsedUp() const { return pos_ >= len_ && file_ && !ended_; }
  void Close();

 private:
  int Peek();
  std::string_view BufferedAfterLook();

  DoorRun* run_ = nullptr;
  std::string dos_path_;
  std::FILE* file_ = nullptr;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t stop_ = 0;  // the first control-Z in the buffer, or len_
  bool ended_ = false;    // a read found the end of the file
};

}  // namespace kit
