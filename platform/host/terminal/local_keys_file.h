// DOORKIT_LOCAL=keys:PATH: the local keyboard fed from a file or a named pipe of raw PC
// key bytes (a plain key as its byte, an extended key as 0 then its scan code), read as
// they arrive. A pipe is held open for writing too, so it never reads as ended between
// two writers and a later writer can go on.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc/bios_keyboard.h"

namespace host {

class LocalKeysFile : public pc::KeySource {
 public:
  static std::unique_ptr<LocalKeysFile> Open(const std::string& path, std::string& error);
  ~LocalKeysFile() override;

  // The descriptor the idle wait can watch, or -1 for a plain file (read at each poll).
  int poll_fd() const { return pipe_ ? fd_ : -1; }
  void Drain();
  // The idle wait found the pipe empty as it ended: the key checks right after it need
  // not ask again.
  void NoteQuiet();
  std::optional<std::uint8_t> NextByte() override;

 private:
  LocalKeysFile(int fd, bool pipe) : fd_(fd), pipe_(pipe) {}

  // A pipe is read by the key checks at most once in this long; the idle wait reads it
  // as soon as something comes.
  static constexpr std::chrono::microseconds kPipeLookEvery{1000};

  int fd_;
  bool pipe_;
  std::chrono::steady_clock::time_point next_look_{};
  std::deque<std::uint8_t> pending_;
};

}  // namespace host
