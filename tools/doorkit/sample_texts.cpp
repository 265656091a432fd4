// The sample board's text files: what the kit reads besides the records.
#include <cstdio>
#include <string>
#include <vector>

#include "text/control_chars.h"
#include "tools/doorkit/sample_board.h"

namespace doorkit {
namespace {

const std::string kEscText(1, static_cast<char>(text::kEsc));
const char kLine = '\xC4';  // the PC set's horizontal line

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::string Sgr(const std::string& params) {
  return kEscText + "[" + params + "m";
}

// A notice framed by two rules: in ANSI with the PC set's lines, in plain text with dashes.
std::string Notice(bool ansi, const std::string& title, const std::string& body) {
  const std::string rule(76, ansi ? kLine : '-');
  if (ansi)
    return Lines({Sgr("0;36") + rule, Sgr("1;33") + "  " + title + Sgr("0;36") + " - " + body,
                  rule + Sgr("0")});
  return Lines({"@X03" + rule, "@X0E  " + title + "@X03 - " + body, rule + "@X07"});
}

// The split-screen frame: a title on row 1, the sysop's divider on row 11 and the caller's
// on row 22; the chat writes the names from column 60 of those rows.
std::string SplitFrame(bool ansi) {
  const char line = ansi ? kLine : '-';
  const std::string colour = ansi ? Sgr("0;36") : "@X03";
  const std::string reset = ansi ? Sgr("0") : "@X07";
  std::vector<std::string> rows(22);
  rows[0] = "@CLS@" + colour + std::string(3, line) + " Split-screen chat " + std::string(3, line) +
            " ESC or F1 ends it " + std::string(33, line) + reset;
  rows[10] = colour + std::string(50, line) + " Sysop:" + reset;
  rows[21] = colour + std::string(49, line) + " Caller:" + reset;
  return Lines(rows);
}

// "CONFERENCE" in columns 1-10, the number right-aligned in 14-16, the name from 20.
std::string ConferenceLine(int number, const std::string& name, const std::string& dir) {
  char head[32];
  std::snprintf(head, sizeof head, "CONFERENCE   %3d   ", number);
  return head + name + " " + dir;
}

std::vector<SampleFile> TextScreens() {
  struct Screen {
    const char* name;
    const char* title;
    const char* body;
  };
  const Screen screens[] = {
      {"CHATSTAR", "Sysop chat", "@SYSOP@ has opened a chat with you."},
      {"CHATSTA1", "Sysop chat", "@SYSOP@ breaks in for a word with you."},
      {"CHATEND", "Chat ended", "back to where you were, @USERNAME@."},
      {"LOGOFF", "Logoff", "the board closes for a scheduled event. Goodbye!"},
  };
  std::vector<SampleFile> files;
  for (const Screen& s : screens) {
    files.push_back({std::string("text1/") + s.name + ".ANS", Notice(true, s.title, s.body)});
    files.push_back({std::string("text1/") + s.name + ".ASC", Notice(false, s.title, s.body)});
  }
  files.push_back({"text1/SPLIT.ANS", SplitFrame(true)});
  files.push_back({"text1/SPLIT.ASC", SplitFrame(false)});
  // NOTIME is shown as it stands, without codes or ANSI, so both forms are plain.
  const std::string notime =
      Lines({"", "Your time for today is used up. Please call again tomorrow!", ""});
  files.push_back({"text1/NOTIME.ANS", notime});
  files.push_back({"text1/NOTIME.ASC", notime});
  return files;
}

}  // namespace

std::vector<SampleFile> SampleTextFiles(const std::string& dir) {
  std::vector<SampleFile> files = TextScreens();
  files.push_back(
      {"CONFCFG.1", Lines({"; Conferences: CONFERENCE in columns 1-10, the number right-aligned",
                           "; in columns 14-16, the name from column 20 (_ for a blank), then",
                           "; the conference's directory. An empty line ends the list.",
                           ConferenceLine(0, "Main_Board", dir + "/conf/main"),
                           ConferenceLine(1, "Harbour_Talk", dir + "/conf/talk"),
                           ConferenceLine(2, "Files", dir + "/conf/files")})});
  for (const char* conf : {"main", "talk", "files"})
    files.push_back({std::string("conf/") + conf + "/CONFDATA.1",
                     Lines({"; File directories of this conference.", "CONF_FILEPATH 1 new",
                            "CONF_FILEPATH 2 utilities", "CONF_FILEPATH 3 archives"})});
  files.push_back({"A.NFO", Lines({"; Conferences open to access group A, in the caller's order.",
                                   "CONFERENCE 0", "CONFERENCE 1", "CONFERENCE 2"})});
  // Every line of the word-wrap table is an entry: key, then replacement (_ for a blank).
  files.push_back({"WORDWRAP.CFG", Lines({"btw by_the_way", "brb be_right_back",
                                          "imho in_my_humble_opinion", "thx thanks"})});
  files.push_back(
      {"EVENTS.1", Lines({"; Timed events: HH:MM, then keywords RESET, OFFHOOK, ONHOOK, LOGOFF,",
                          "; RUNDOOR name, RUN name, TYPE file, CDPLAY track, CDSTOP, BEEP count.",
                          "04:00 RESET", "; 23:50 LOGOFF"})});
  return files;
}

}  // namespace doorkit
