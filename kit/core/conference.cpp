// Conference lookups in the board's text files: CONFCFG.n (the conference list), the
// conference's CONFDATA.n and the access group's .NFO list. Each call opens, scans and
// closes its file; a missing file ends the program with a run-time error, except for
// ConferencePath, which answers empty.
#include "kit/core/conference.h"

#include <string>

#include "kit/core/runtime_error.h"
#include "platform/dos/dos_file.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

constexpr std::size_t kTagColumns = 10;
constexpr std::size_t kNumberColumn = 14;
constexpr std::size_t kNumberColumns = 3;
constexpr std::size_t kNameColumn = 20;
constexpr std::size_t kNameLength = 20;

// A text file of the board opened for reading; an open or read failure is a run-time
// error that ends the program.
class BoardTextFile {
 public:
  BoardTextFile(DoorRun& run, std::string path) : run_(run), path_(std::move(path)) {}
  ~BoardTextFile() { file_.Close(); }

  // Returns the open error instead of ending the program.
  int TryOpen() { return file_.OpenRead(run_.dos, path_); }
  void Open() {
    if (int err = TryOpen()) RunTimeError(run_, err, path_);
  }
  bool Eof() { return file_.Eof(); }
  text::Str ReadLine() {
    text::Str line;
    if (int err = file_.ReadLine(line)) RunTimeError(run_, err, path_);
    return line;
  }
  // The next line, passing over comment lines (";") while more lines follow.
  text::Str ReadEntry() {
    text::Str line = ReadLine();
    while (line[0] == ';' && !Eof()) line = ReadLine();
    return line;
  }

 private:
  DoorRun& run_;
  std::string path_;
  dos::TextFile file_;
};

std::string NodeSuffix(std::uint8_t node) {
  return text::IntToStr(node, 0).str();
}

text::Str Word(const text::Str& line, std::uint8_t n) {
  return text::UpperCase(text::ExtractWord(line, n));
}

bool IsConferenceLine(const text::Str& line) {
  return text::FitText(line, kTagColumns, true) == "CONFERENCE";
}

// Columns 20 on, at most 20 characters, up to the first blank; "_" stands for a blank.
text::Str ConferenceNameField(const text::Str& line) {
  text::Str name;
  for (unsigned char c : line.Copy(kNameColumn, kNameLength)) {
    if (c == ' ') break;
    name += c == '_' ? ' ' : static_cast<char>(c);
  }
  return name;
}

}  // namespace

// Reads the CONFCFG file of the door record's node.
text::Str ConferenceName(DoorRun& run, std::uint8_t conf) {
  BoardTextFile file(run, text::StripTrailingBackslash(run.config.StringDir()).str() +
                              "\\CONFCFG." + NodeSuffix(run.info.Node()));
  file.Open();
  int found = -1;
  text::Str result;
  while (!file.Eof() && found != conf) {
    text::Str line = file.ReadEntry();
    if (line.empty()) {  // an empty line ends the list
      found = conf;
      result.clear();
      continue;
    }
    if (!IsConferenceLine(line)) continue;
    found = text::StrToInt(line.Copy(kNumberColumn, kNumberColumns));
    if (found == conf) result = ConferenceNameField(line);
  }
  return result;
}

// Reads the CONFCFG file of the command-line node; the number is compared as text.
text::Str ConferencePath(DoorRun& run, std::int16_t conf) {
  BoardTextFile file(run, run.config.StringDir().str() + "\\CONFCFG." + NodeSuffix(run.NodeNumber));
  if (file.TryOpen() != dos::kOk) return text::Str();
  const text::Str wanted = text::IntToStr(conf, 0);
  while (!file.Eof()) {
    text::Str line = file.ReadEntry();
    if (line.empty()) break;
    if (line[0] == ';') continue;  // a comment left as the file's last line
    if (text::ExtractWord(line, 2) == wanted) return text::ExtractWord(line, 4);
  }
  return text::Str();
}

std::uint8_t LastFileDirectory(DoorRun& run, std::uint8_t conf) {
  BoardTextFile file(run,
                     ConferencePath(run, conf).str() + "\\CONFDATA." + NodeSuffix(run.NodeNumber));
  file.Open();
  std::uint8_t highest = 0;
  while (!file.Eof()) {
    text::Str line = file.ReadLine();
    if (line[0] == ';' || Word(line, 1) != "CONF_FILEPATH") continue;
    std::int16_t number = text::StrToInt(text::ExtractWord(line, 2));
    if (number > highest) highest = static_cast<std::uint8_t>(number);
  }
  return highest;
}

// Position in the access group's list, counted from 1 over non-zero numbers; the last
// listing of a number wins.
std::int16_t ConferenceOrdinal(DoorRun& run, std::uint8_t conf) {
  BoardTextFile file(run,
                     run.config.ConfInfoDir().str() + "\\" + run.info.AccessGroup().str() + ".NFO");
  file.Open();
  if (conf == 0) return 0;
  std::int16_t result = -1;
  std::int16_t position = 1;
  while (!file.Eof()) {
    text::Str line = file.ReadLine();
    if (line.empty()) break;
    if (Word(line, 1) != "CONFERENCE") continue;
    std::int16_t number = text::StrToInt(text::ExtractWord(line, 2));
    if (number == conf) result = position;
    if (number != 0) ++position;
  }
  return result;
}

}  // namespace kit
