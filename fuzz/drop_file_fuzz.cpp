// The drop-file readers on any file a board might leave: the input's lines read as each of
// DOOR32.SYS, DOOR.SYS, DORINFO1.DEF and DORINFO.DEF. A file is either refused with a line inside
// the file (or just past its end, for a missing line) or gives a caller whose numbers lie in their
// fields' ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/core/drop_file.h"

namespace {

// Lines as the door's text-file reader cuts them: CR LF, LF or CR ends one.
std::vector<std::string> Lines(std::string_view in) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// `names_node` false: DORINFO.DEF, whose node is the command line's (0 here).
void CheckCaller(const kit::DropFile& d, bool names_node) {
  if (names_node)
    fuzz::Check(d.node >= kit::kLowestNode && d.node <= kit::kHighestNode,
                "the node lies in 1..225");
  else
    fuzz::Check(d.node == 0, "a file that names no node gives none");
  fuzz::Check(d.seconds_left <= 35791394 * 60, "the time left is whole minutes the record holds");
  fuzz::Check(d.seconds_left >= 0 && d.speed >= 0, "time and speed are not negative");
  fuzz::Check(d.com_port >= 0 && d.com_port <= 8, "the COM port is one the door has");
  const bool handle = d.link == kit::DropLink::kHandleRaw || d.link == kit::DropLink::kHandleTelnet;
  fuzz::Check(handle == (d.handle >= 0), "a handle comes with a handle link");
  fuzz::Check((d.link == kit::DropLink::kComPort) == (d.com_port > 0),
              "a COM port comes with a COM port link");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = Lines(fuzz::Bytes(data, size));
  for (const char* path :
       {"/bbs/DOOR32.SYS", "/bbs/door.sys", "/bbs/DORINFO1.DEF", "/DORINFO.DEF"}) {
    kit::DropFileError error;
    const auto drop = kit::ParseDropFile(path, lines, error);
    if (drop) {
      CheckCaller(*drop, std::string_view(path) != "/DORINFO.DEF");
      continue;
    }
    fuzz::Check(error.line >= 0 && error.line <= static_cast<int>(lines.size()) + 1,
                "the refusal names a line of the file");
    fuzz::Check(!error.what.empty(), "the refusal says what is wrong");
    fuzz::Check(kit::DropFileMessage(path, error).starts_with(path), "the message names the file");
  }
  return 0;
}
