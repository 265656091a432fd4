// Turns the byte stream of the sysop's terminal (xterm, tmux, the Linux console) into PC
// key bytes as the BIOS keyboard takes them from a key source: a plain key as its code
// page 437 byte, an extended key as 0 followed by its scan code. Escape sequences split
// across reads resume where they stopped; a lone ESC is told apart from the start of a
// sequence by a short timeout.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/terminal_keys.h"

namespace host {

class KeyDecoder {
 public:
  // How long an ESC waits for the rest of a sequence before it counts as the ESC key.
  static constexpr double kEscTimeoutMs = pc::terminal::kEscWaitMs;
  // Longer sequences are no key of ours and are dropped.
  static constexpr std::size_t kMaxSequence = 32;

  void Feed(std::uint8_t byte, double now_ms);
  void Feed(std::string_view bytes, double now_ms);
  // Ends an unfinished ESC once the timeout has passed since it arrived.
  void Tick(double now_ms);
  // Milliseconds until Tick would end the unfinished ESC; none when nothing waits.
  std::optional<double> TimeoutLeftMs(double now_ms) const;

  bool HasOutput() const { return !out_.empty(); }
  // PC key bytes decoded and not yet taken.
  std::size_t pending() const { return out_.size(); }
  std::optional<std::uint8_t> Next();

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kLinuxFkey, kUtf8 };

  void Ground(std::uint8_t byte);
  void AfterEsc(std::uint8_t byte);
  void InSequence(std::uint8_t byte);
  void InUtf8(std::uint8_t byte);
  void StartUtf8(std::uint8_t byte);
  void EndSequence();
  void DispatchCsi(std::uint8_t final_byte);
  void DispatchSs3(std::uint8_t final_byte);
  void Plain(std::uint8_t byte) { out_.push_back(byte); }
  void Extended(std::uint8_t scan);

  State state_ = State::kGround;
  double esc_at_ms_ = 0;
  double now_ms_ = 0;        // time of the byte being fed
  bool alt_prefix_ = false;  // ESC ESC: the sequence that follows is an Alt key
  std::string seq_;          // parameter and intermediate bytes of a CSI or SS3 sequence
  bool overlong_ = false;    // more than kMaxSequence of them: the sequence is dropped
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::deque<std::uint8_t> out_;
};

}  // namespace host
