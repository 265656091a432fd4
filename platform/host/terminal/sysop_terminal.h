// The sysop's side of one run on this machine: the terminal (DOORKIT_LOCAL=tty, or the
// default when there is one) or the key file (keys:PATH), their keys as the one local
// keyboard, their waits, their restore on every way out, and the screen dump at the end.
// The session decides from the settings what to open; this holds what it opened.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/machine/idle_wait_poll.h"
#include "platform/host/terminal/key_sources.h"
#include "platform/host/terminal/local_keys_file.h"
#include "platform/host/terminal/local_tty.h"
#include "platform/host/terminal/terminal_tty.h"
#include "platform/pc/text_video.h"

namespace host {

class SysopTerminal {
 public:
  static constexpr const char* kTtyPath = "/dev/tty";

  SysopTerminal(const pc::TextVideo& video, std::function<double()> now_ms)
      : video_(video), now_ms_(std::move(now_ms)) {}

  // The controlling terminal, opened (not yet chosen); false with `error` set.
  bool OpenTty(std::string& error);
  // keys:PATH; false with `error` set.
  bool OpenKeys(const std::string& path, std::string& error);
  // The opened terminal's device name (/dev/pts/3), or none when none is open.
  std::optional<std::string> TtyDevice() const;
  // The terminal opened is the sysop's, or, when it is the caller's line, none is.
  void ChooseTty(bool callers_line);

  LocalTty* tty() const { return tty_.get(); }
  // The tty or key file, and whatever the session adds (the console's viewers).
  KeySources& keys() { return keys_; }
  // The rows the screen starts with when no setting says: 50 on a terminal that tall.
  int DefaultRows() const { return tty_ && tty_->rows() >= 50 ? 50 : 25; }
  // The keyboard's sources, in the order they are asked.
  void AddKeySources();
  // What the idle wait watches of the terminal or key file.
  void AddWaits(PollWaiter& waiter);
  // Before every wait: a terminal whose mode changed under the door is taken back and
  // drawn whole, then the changes are drawn. `take_resized` says (once) whether the
  // terminal changed size since it was last asked.
  void Refresh(bool (*take_resized)());
  // The last drawing and the terminal as it was.
  void Finish();
  // For a fatal signal: the terminal put back, with no allocation.
  void EmergencyRestore();
  // A stop: the terminal put back for the shell, with no allocation.
  void Suspend();

 private:
  const pc::TextVideo& video_;
  std::function<double()> now_ms_;
  std::unique_ptr<TtyTerminal> device_;  // opened, not yet chosen
  std::unique_ptr<LocalTty> tty_;
  std::unique_ptr<LocalKeysFile> keys_file_;
  KeySources keys_;
};

// DOORKIT_SCREEN_DUMP: the screen written once, at the end or from a fatal signal,
// whichever comes first.
class ScreenDumpOnce {
 public:
  // Where the dump goes; none for no dump.
  void SetPath(std::optional<std::string> path) { path_ = std::move(path); }
  bool wanted() const { return path_.has_value(); }
  const char* path() const { return path_ ? path_->c_str() : ""; }
  // Writes the dump unless it was written already; false only when writing it failed.
  bool Write(const pc::TextVideo& video, std::uint8_t keyboard_flags);

 private:
  std::optional<std::string> path_;
  std::atomic<bool> written_{false};
};

}  // namespace host
