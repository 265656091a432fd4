// How a caller's line carries the door's bytes beyond the line itself: the telnet
// protocol and the character set on the wire. One value from where the flags are read
// (a line's setting, a board's drop file) to the host that puts the filters on the line.
#pragma once

namespace pc {

struct LineFlags {
  bool telnet = false;     // the telnet protocol on the wire
  bool utf8 = false;       // UTF-8 on the wire, code page 437 at the door
  bool auto_utf8 = false;  // utf8 from the moment the caller's terminal shows UTF-8

  bool operator==(const LineFlags&) const = default;
};

}  // namespace pc
