// What `doorkit attach` reads from a console socket, split in two: the terminal drawing,
// passed on, and the door's announcements (APC strings: the screen's rows, the page
// starting and ending), taken out. The drawing passes only as a door draws (glyphs, the
// few controls a screen needs, CSI sequences that move, colour, clear and show or hide the
// cursor): OSC, DCS, PM and SOS strings, other escapes, other controls and C1 controls in
// UTF-8 are dropped, so whatever listens at the socket cannot reach the sysop's terminal
// with a title, a clipboard write or a query. A sequence split across two reads resumes
// where it stopped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/console/console_page_event.h"

namespace host {

class ConsoleStream {
 public:
  // Longer APC strings are none of ours and are dropped.
  static constexpr std::size_t kMaxAnnouncement = kMaxPageEventBytes;
  // A CSI sequence longer than this is no drawing, and is dropped.
  static constexpr std::size_t kMaxCsi = 32;

  // Appends to `out` what goes to the terminal, up to and including the end of the first
  // announcement in `in`; returns how much of `in` it used.
  std::size_t Feed(std::string_view in, std::string& out);
  // The rows of an announcement just completed, once.
  std::optional<int> TakeRows();
  // The screen's rows as last announced; 0 before the first.
  int rows() const { return rows_; }
  // A page event just completed, once.
  std::optional<ConsolePageEvent> TakePageEvent();
  // Whether a page runs, as last told.
  bool paging() const { return paging_; }

 private:
  enum class State { kText, kC2, kEsc, kEscMore, kCsi, kApc, kApcEsc, kString, kStringEsc };
  void Text(char c, std::string& out);
  void Escape(char c, std::string& out);
  void Csi(char c, std::string& out);
  void Announced();

  State state_ = State::kText;
  std::string apc_;
  std::string csi_;
  int rows_ = 0;
  std::optional<int> new_rows_;
  std::optional<ConsolePageEvent> new_page_;
  bool paging_ = false;
};

}  // namespace host
