// A caller's line on a terminal device (a serial port, a modem, a pseudo-terminal):
// raw mode through termios, the door's speed and framing applied, carrier and ring from
// the DCD and RI lines where the device has modem lines, DTR lowered to hang up.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/line/line_fd.h"

namespace host {

class TermiosLine : public FdLine {
 public:
  // Opens the device; null with `error` set when it cannot be opened or is no terminal.
  static std::unique_ptr<TermiosLine> Open(const std::string& path,
                                           std::vector<std::unique_ptr<LineFilter>> filters,
                                           std::string& error);
  // A terminal the process already has (stdio, fd:N). Its settings come back at the end.
  TermiosLine(int in_fd, int out_fd, std::vector<std::unique_ptr<LineFilter>> filters);
  ~TermiosLine() override;

  void Pump() override;
  double LookDueInMs() override;
  bool Carrier() override;
  bool Ring() override;
  void SetDtr(bool on) override;
  // The terminal's settings come back before the line is let go.
  void LetGo() override;
  void ApplyFraming(const pc::LineFraming& framing) override;

  // The door's framing in termios terms (a pseudo-terminal keeps only rate and stop bits).
  static void SetFraming(const pc::LineFraming& framing, termios& t);
  // The host rate for a door speed: the nearest one termios knows.
  static speed_t NearestSpeed(std::uint32_t bps);
  bool has_modem_lines() const { return modem_lines_; }

 private:
  TermiosLine(int fd, Ownership ownership, std::vector<std::unique_ptr<LineFilter>> filters);
  void SetRaw();
  void Restore();
  void ReadModemLines();

  int fd_;
  bool restore_ = false;
  termios saved_{};
  bool modem_lines_ = false;
  int lines_ = 0;
  int pumps_since_lines_ = 0;
};

}  // namespace host
