/*
 * Builds a DOOR.SYS in memory as 52 text lines, then writes it out. LocalDoorSysLines refuses
 * numbers out of range and puts each value at a fixed position, since a reader finds it by its
 * line alone. WriteLocalDoorSys calls it before opening the file, so a refused call leaves an
 * existing DOOR.SYS as it was.
 */
#include "tools/doorkit/local_drop_file.h"

#include <filesystem>
#include <fstream>

#include "kit/core/board_limits.h"
#include "text/utf8_text.h"
#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

std::string Pc(const std::string& utf8) {
  return text::FromUtf8(utf8).str();
}

// Both bounds are inclusive: security 255 passes, 256 throws "security 256 is outside 0..255".
void CheckRange(const char* what, int value, int lowest, int highest) {
  if (value < lowest || value > highest)
    throw BoardError(std::string(what) + " " + std::to_string(value) + " is outside " +
                     std::to_string(lowest) + ".." + std::to_string(highest));
}

}  // namespace

std::vector<std::string> LocalDoorSysLines(const LocalCall& call) {
  CheckRange("node", call.node, kit::kLowestNode, kit::kHighestNode);
  CheckRange("minutes", call.minutes, 0, 24 * 60);
  CheckRange("security", call.security, 0, 255);
  CheckRange("page length", call.page_length, 0, 255);
  // Index 0 is the file's first line. Entries not set below stay empty but still take up a line,
  // which keeps the later ones in place.
  std::vector<std::string> l(52, "");
  l[0] = "COM0:";  // no line: the caller is at the sysop's keyboard
  l[1] = "0";      // line speed
  l[2] = "8";
  l[3] = std::to_string(call.node);
  l[4] = "0";  // the locked port speed
  l[5] = l[6] = l[7] = l[8] = "Y";
  l[9] = Pc(call.name);
  l[10] = Pc(call.location);
  // The time left goes out twice: 42 minutes give 2520 seconds here and 42 in the next entry.
  l[11] = l[12] = "000-000-0000";
  l[14] = std::to_string(call.security);
  l[15] = "1";  // calls
  l[16] = "01/01/26";
  l[17] = std::to_string(call.minutes * 60);
  l[18] = std::to_string(call.minutes);
  l[19] = call.ansi ? "GR" : "NG";
  l[20] = std::to_string(call.page_length);
  l[21] = "N";
  l[25] = "1";  // the caller's record number
  l[26] = "Z";
  l[27] = l[28] = l[29] = "0";
  l[30] = "9999";
  l[34] = Pc(call.sysop);
  l[35] = Pc(call.sysop);
  l[36] = "00:00";
  l[37] = "Y";
  l[38] = "N";
  l[39] = "Y";
  l[40] = "7";
  for (int i = 41; i < 52; ++i) l[i] = "0";
  return l;
}

std::string WriteLocalDoorSys(const std::string& dir, const LocalCall& call) {
  const std::vector<std::string> lines = LocalDoorSysLines(call);
  const std::filesystem::path path = std::filesystem::path(dir) / "DOOR.SYS";
  // Binary mode keeps the CR LF written below unchanged on every host.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
  out.close();
  // close() flushes, so a check after it also catches a write that fails only then, as on a full
  // disk.
  if (!out) throw BoardError("cannot write " + path.string());
  return path.string();
}

}  // namespace doorkit
