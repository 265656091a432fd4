// The DOS text-file reader and the board's readers built on it, on any file. Read line by
// line, a file gives exactly the lines a plain splitter finds (CR LF, LF or CR ends a line;
// a longer line is cut to 255 and the rest of it skipped). The same bytes then serve as
// the conference list (CONFCFG.1), a conference's data file (CONFDATA.1) and an access
// group's list (GRP.NFO) for every conference lookup; a lookup may end the program with
// a run-time error, as it does for a file it cannot read, but never otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/core/conference.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/program_exit.h"

namespace {

constexpr std::size_t kLineLimit = 255;

std::vector<std::string> SplitLines(std::string_view in) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < in.size();) {
    std::string line;
    for (; i < in.size() && in[i] != '\r' && in[i] != '\n'; ++i)
      if (line.size() < kLineLimit) line.push_back(in[i]);
    if (i < in.size()) i += in.substr(i, 2) == "\r\n" ? 2 : 1;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReadLines(const dos::Dos& dos) {
  dos::TextFile file;
  fuzz::Check(file.OpenRead(dos, "C:\\CONFCFG.1") == dos::kOk, "the file opens");
  std::vector<std::string> lines;
  while (!file.Eof()) {
    text::Str line;
    fuzz::Check(file.ReadLine(line) == dos::kOk, "a line reads");
    lines.push_back(line.str());
  }
  fuzz::Check(file.Close() == dos::kOk, "the file closes");
  return lines;
}

template <typename Lookup>
void Lookup(Lookup lookup) {
  try {
    lookup();
  } catch (const dos::ProgramExit&) {
  }
}

void Lookups(kit::DoorRun& run) {
  for (int conf : {0, 1, 2, 5, 255}) {
    const auto c = static_cast<std::uint8_t>(conf);
    Lookup([&] { kit::ConferenceName(run, c); });
    Lookup([&] { kit::ConferencePath(run, c); });
    Lookup([&] { kit::LastFileDirectory(run, c); });
    Lookup([&] { kit::ConferenceOrdinal(run, c); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz::Bytes(data, size));
  for (const char* name : {"CONFCFG.1", "CONFDATA.1", "GRP.NFO"})
    fuzz::BoardDir().Write(name, bytes);

  fuzz::FuzzDoor door;
  kit::DoorRun& run = door.run();
  fuzz::Check(ReadLines(run.dos) == SplitLines(bytes), "the lines a plain splitter finds");

  run.config.SetStr(kit::BoardConfig::kStringDir, "C:");
  run.config.SetStr(kit::BoardConfig::kConfInfoDir, "C:");
  run.info.SetStr(kit::DoorInfo::kAccessGroup, "GRP");
  Lookups(run);
  return 0;
}
