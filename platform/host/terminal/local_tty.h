// DOORKIT_LOCAL=tty: the node's local screen drawn on the sysop's terminal and the
// terminal's keys read as PC keys. The emulated text screen stays the single source of
// truth; this draws what changed whenever the door polls, waits or ends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/screen_render.h"
#include "platform/host/terminal/terminal_tty.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/text_video.h"

namespace host {

class LocalTty : public pc::KeySource {
 public:
  // Changes are drawn at most this often while the door only polls; a wait, a delay
  // and the end always draw.
  static constexpr double kRefreshMs = 20;

  LocalTty(std::unique_ptr<TtyTerminal> tty, const pc::TextVideo& video,
           std::function<double()> now_ms);
  ~LocalTty() override;

  // Raw mode and the first full drawing.
  bool Start();
  // Draws what changed; `force` ignores kRefreshMs.
  void Refresh(bool force);
  // The terminal changed size: the next drawing is a full one.
  void Resized();
  // After a stop, or when the terminal's mode was changed under the door: raw mode again
  // and the whole screen drawn anew, once the door is in the foreground.
  void Reclaim();
  // The terminal as it was, for a stop: allocates nothing (a signal handler runs it), and
  // Reclaim takes the terminal back.
  void Suspend();
  // Reads what the terminal has (the idle wait saw it readable).
  void Drain();
  // Milliseconds until a lone ESC becomes the ESC key.
  std::optional<double> TimeoutLeftMs() const;
  // The terminal bell.
  void Bell();
  // The last drawing, then the terminal as it was, the cursor where the door left it.
  void Finish();
  // Finish without drawing and without allocation, for signal handlers.
  void EmergencyRestore();

  std::optional<std::uint8_t> NextByte() override;
  int fd() const { return tty_->fd(); }
  int rows() const { return term_rows_; }
  bool hung_up() const { return tty_->hung_up(); }

 private:
  void QuerySize();

  std::unique_ptr<TtyTerminal> tty_;
  const pc::TextVideo& video_;
  std::function<double()> now_ms_;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  std::string out_;
  double last_refresh_ms_ = -1e9;
  int term_cols_ = 80;
  int term_rows_ = 25;
};

}  // namespace host
