#include "platform/host/terminal/local_tty.h"

#include <algorithm>

namespace host {

LocalTty::LocalTty(std::unique_ptr<TtyTerminal> tty, const pc::TextVideo& video,
                   std::function<double()> now_ms)
    : tty_(std::move(tty)), video_(video), now_ms_(std::move(now_ms)) {
  QuerySize();
}

LocalTty::~LocalTty() {
  Finish();
}

void LocalTty::QuerySize() {
  int cols = 80, rows = 25;
  if (tty_->Size(cols, rows)) {
    term_cols_ = cols;
    term_rows_ = rows;
  }
  renderer_.SetTerminalSize(term_cols_, term_rows_);
}

bool LocalTty::Start() {
  if (!tty_->EnterRawMode()) return false;
  tty_->Write(ScreenRenderer::kEnterModes);
  Refresh(true);
  return true;
}

void LocalTty::Resized() {
  QuerySize();
}

void LocalTty::Refresh(bool force) {
  if (!tty_->raw()) return;
  double now = now_ms_();
  if (!force && now - last_refresh_ms_ < kRefreshMs) return;
  out_.clear();
  // A drawing that did not get out whole leaves the terminal unknown: the next is whole.
  if (renderer_.Render(video_, out_) && !tty_->Write(out_)) renderer_.Invalidate();
  last_refresh_ms_ = now;
}

void LocalTty::Reclaim() {
  if (!tty_->Foreground()) {
    // Continued in the background: the terminal is the shell's until the door is back.
    Suspend();
    return;
  }
  if (!tty_->Reassert()) return;
  tty_->Write(ScreenRenderer::kEnterModes);
  QuerySize();  // the size may have changed meanwhile; the drawing is a whole one
  Refresh(true);
}

void LocalTty::Suspend() {
  EmergencyRestore();
}

void LocalTty::Drain() {
  char buf[256];
  while (std::size_t n = tty_->Read(buf, sizeof buf))
    decoder_.Feed(std::string_view(buf, n), now_ms_());
}

std::optional<double> LocalTty::TimeoutLeftMs() const {
  return decoder_.TimeoutLeftMs(now_ms_());
}

void LocalTty::Bell() {
  if (tty_->raw()) tty_->Write("\a");
}

std::optional<std::uint8_t> LocalTty::NextByte() {
  if (!decoder_.HasOutput()) {
    Refresh(false);
    Drain();
    decoder_.Tick(now_ms_());
  }
  return decoder_.Next();
}

void LocalTty::Finish() {
  if (!tty_->raw()) return;
  Refresh(true);
  EmergencyRestore();
}

void LocalTty::EmergencyRestore() {
  // The cursor goes where the door left it, on the terminal's rows.
  int row = std::min(video_.cursor_row(), term_rows_);
  int col = std::min(video_.cursor_col(), term_cols_);
  char buf[ScreenRenderer::kRestoreMax];
  std::size_t n = ScreenRenderer::FormatRestore(buf, col, row);
  tty_->Restore(buf, n);
}

}  // namespace host
