// `doorkit dropfile`: a DOOR.SYS for trying a door by hand on a local node, as a board of
// today would write it for a caller at the sysop's own keyboard.
#pragma once

#include <string>
#include <vector>

namespace doorkit {

struct LocalCall {
  std::string name = "Sysop Tester";  // UTF-8, written in the PC's character set
  std::string location = "Local";
  std::string sysop = "Sysop";
  int node = 1;          // 1..225
  int minutes = 60;      // time left
  int security = 100;    // 0..255
  bool ansi = true;      // GR, else NG
  int page_length = 24;  // 0..255
};

// The 52 lines of the DOOR.SYS (their ends not included): COM0, a local node.
std::vector<std::string> LocalDoorSysLines(const LocalCall& call);

// Writes DIR/DOOR.SYS (CR LF line ends) and returns its path. Throws BoardError.
std::string WriteLocalDoorSys(const std::string& dir, const LocalCall& call);

}  // namespace doorkit
