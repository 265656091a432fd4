// The sysop's terminal device: opened, put in raw mode for the run and put back as it
// was. Putting it back allocates nothing and may run more than once, so it is safe from a
// signal handler and from the terminate handler. The descriptor never blocks: a read
// returns what there is whatever mode the terminal is in (a shell may have put it back
// into line mode while the door was stopped), and a write waits only a short while.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class TtyTerminal {
 public:
  // Opens a terminal device (the controlling terminal is /dev/tty). None when it does
  // not open or is no terminal; `error` then says why.
  static std::unique_ptr<TtyTerminal> Open(const char* path, std::string& error);
  ~TtyTerminal();
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  int fd() const { return fd_; }
  // The device's own name (/dev/pts/3 rather than /dev/tty), or `fallback`.
  std::string DeviceName(const char* fallback) const;
  // Size in cells; false when the terminal does not say.
  bool Size(int& cols, int& rows) const;

  // Raw mode: no echo, no line editing, no signals from keys (Ctrl-C is a key), 8 bits,
  // reads that return at once. The settings to put back are the ones found the first time.
  bool EnterRawMode();
  bool raw() const { return raw_.load(); }
  // The settings as they were, then `farewell` written (escape sequences that put the
  // display modes back). Only the first call after EnterRawMode acts.
  void Restore(const char* farewell, std::size_t length);
  // Raw mode again when the terminal has left it (a stop that put it back, or a program
  // that changed its mode under the door). True when it had to be set again.
  bool Reassert();
  // The door's process group owns the terminal (or the terminal does not say).
  bool Foreground() const;

  // Everything written, unless the terminal is gone or takes nothing for kWriteWaitMs;
  // false when not everything got out.
  static constexpr int kWriteWaitMs = 200;
  bool Write(std::string_view bytes);
  // What the terminal has now, up to `size` bytes; 0 when nothing (or hung up).
  std::size_t Read(char* buf, std::size_t size);
  bool hung_up() const { return hung_up_; }

 private:
  explicit TtyTerminal(int fd) : fd_(fd) {}

  int fd_;
  termios saved_{};
  termios raw_settings_{};
  bool saved_taken_ = false;
  std::atomic<bool> raw_{false};
  bool hung_up_ = false;
};

}  // namespace host
