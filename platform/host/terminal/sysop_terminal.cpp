/*
 * Holds what a run opened for the sysop's side and passes the run's events on to it. OpenTty
 * leaves the terminal in device_, where it waits until ChooseTty closes it or hands it to a
 * LocalTty. AddKeySources and AddWaits register only what exists when they are called, so they
 * come after that choice. Without a chosen terminal, Refresh, Finish, Suspend and EmergencyRestore
 * do nothing.
 */
#include "platform/host/terminal/sysop_terminal.h"

#include <algorithm>

#include "platform/host/terminal/screen_dump.h"

namespace host {
namespace {

constexpr double kKeysFileLookMs = 50;
// A terminal whose mode another program changed under the door gives no readiness event:
// a waiting door looks at it once a second.
constexpr double kTerminalModeLookMs = 1000;

}  // namespace

bool SysopTerminal::OpenTty(std::string& error) {
  device_ = TtyTerminal::Open(kTtyPath, error);
  return device_ != nullptr;
}

bool SysopTerminal::OpenKeys(const std::string& path, std::string& error) {
  keys_file_ = LocalKeysFile::Open(path, error);
  return keys_file_ != nullptr;
}

// Has an answer only between OpenTty and ChooseTty, which empties device_ either way.
std::optional<std::string> SysopTerminal::TtyDevice() const {
  if (!device_) return std::nullopt;
  return device_->DeviceName(kTtyPath);
}

void SysopTerminal::ChooseTty(bool callers_line) {
  if (callers_line) device_.reset();
  if (device_) tty_ = std::make_unique<LocalTty>(std::move(device_), video_, now_ms_);
}

void SysopTerminal::AddKeySources() {
  if (tty_) keys_.Add(tty_.get());
  if (keys_file_) keys_.Add(keys_file_.get());
}

void SysopTerminal::AddWaits(PollWaiter& waiter) {
  if (tty_) {
    // The callbacks keep plain pointers, so the waiter must not run them once this object is gone.
    LocalTty* tty = tty_.get();
    waiter.AddInput(
        {tty->fd(), [tty] { tty->Drain(); },
         [tty] {
           // 30 ms left gives 30; 5000 ms left, or no timeout, gives 1000.
           return std::optional<double>(
               std::min(tty->TimeoutLeftMs().value_or(kTerminalModeLookMs), kTerminalModeLookMs));
         }});
  }
  if (keys_file_ && keys_file_->poll_fd() >= 0) {
    LocalKeysFile* keys = keys_file_.get();
    waiter.AddInput({keys->poll_fd(), [keys] { keys->Drain(); }, nullptr},
                    [keys] { keys->NoteQuiet(); });
  } else if (keys_file_) {
    // A file has no readiness event for what is appended later: it is looked at as before.
    waiter.AddInput({-1, nullptr, [] { return std::optional<double>(kKeysFileLookMs); }});
  }
}

void SysopTerminal::Refresh(bool (*take_resized)()) {
  if (!tty_) return;
  if (take_resized()) tty_->Resized();
  tty_->Reclaim();
  tty_->Refresh(true);
}

void SysopTerminal::Finish() {
  if (tty_) tty_->Finish();
}

void SysopTerminal::EmergencyRestore() {
  if (tty_) tty_->EmergencyRestore();
}

void SysopTerminal::Suspend() {
  if (tty_) tty_->Suspend();
}

bool ScreenDumpOnce::Write(const pc::TextVideo& video, std::uint8_t keyboard_flags) {
  // The flag is set before writing, so a signal that lands mid-dump starts no second one, and a
  // failed dump is not tried again.
  if (!path_ || written_.exchange(true)) return true;
  return WriteScreenDump(path_->c_str(), video, keyboard_flags);
}

}  // namespace host
