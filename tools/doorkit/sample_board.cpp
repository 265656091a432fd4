/*
 * Creates a sample board from a built-in description and a set of text files. InitSampleBoard
 * settles the absolute directory, puts it into the description, and parses the result before it
 * touches the disk. It then creates the directories, writes board.toml, has the binary files built
 * from the parsed description and writes the texts last. Failures reach the caller as BoardError,
 * and success returns the paths in the order written.
 */
#include "tools/doorkit/sample_board.h"

#include <filesystem>
#include <fstream>

#include "tools/doorkit/board_file.h"

namespace doorkit {
namespace {

// SampleBoardToml replaces each @DIR@ with the board's directory. Other codes such as @USERNAME@
// and @SYSOP@ do not match and stay in the text. The raw string ends at the first closing
// parenthesis followed by a double quote, so no entry may contain that pair.
constexpr char kToml[] = R"(# A sample board for the pager door, written by `doorkit init`.
#
# `doorkit build board.toml` turns this description into the files the door reads:
#   CONFIG.<node>          in board_dir: the directory KORVEX names (this file's
#                          directory unless board_dir says otherwise)
#   KORDOOR.<node>         in config.system_dir ([qzdoor] writes QZDOOR.<node>, and
#                          [node_status] NODE.<node>, beside it)
#   STRS<language>.<node>  in config.string_dir, from [strings]
# Directories are DOS paths, resolved as the door resolves them: a drive letter through
# DOORKIT_DRIVES, anything else as a host path. Texts are code page 437, written here in
# UTF-8. `doorkit show FILE` lists every field of a built file under the names used here.
#
# Run the pager on this board as the sysop of node 1 (installed, the pager is
# sysop-pager; in a build tree, build/pager/pager):
#   doorkit build board.toml && KORVEX="@DIR@" sysop-pager 1

node = 1

[config]
board_name = "Harbour Light BBS"
sysop_name = "Sam Keel"
location = "Port Ellis"
string_dir = "@DIR@"             # STRS files, CONFCFG.n, WORDWRAP.CFG
system_dir = "@DIR@"             # KORDOOR.n, QZDOOR.n, NODE.n, EVENTS.n
conf_info_dir = "@DIR@"          # <access group>.NFO
capture_dir = "@DIR@/logs"       # KORCAP.n, LOGn.TXT
text_dir_1 = "@DIR@/text1"       # chat screens, LOGOFF, NOTIME, display files
# The caller's line. driver_kind: 1 FOSSIL, 2 the kit's own UART driver, 0 none.
# port_speed 0 makes this a local node: the door sends nothing to a caller.
driver_kind = 2
com_port = 1
port_speed = 0
parity = "N"
data_bits = 8
stop_bits = 1
uart_irq = 0                     # 0: the port's standard interrupt line
uart_vector = ""                 # interrupt vector override, decimal
uart_base = ""                   # base I/O address override
hangup_text = "Thanks for calling Harbour Light. Goodbye!"
offhook_command = "ATH1"
read_qzdoor = false              # read QZDOOR.n over KORDOOR.n when it exists
# Incoming-call alert while the sysop uses a local node.
watch_ring = false
alert_flash = true
alert_tone = false
# The sysop's status bar: colours 0..15, and the page shown first (1..9).
bar_foreground = 15
bar_background = 1
bar_alert_foreground = 14
start_page = 1
monochrome = false
conf_ordinals = false            # conference numbers as positions in the caller's list
lines_25 = true                  # the local screen's height: lines_25 or lines_50
lines_50 = false
# Sysop macros macro_1 .. macro_20, transfer protocols protocol_1 .. protocol_20,
# text directories text_dir_1 .. text_dir_5 (one per language).
macro_1 = "Hello @USERNAME@, this is @SYSOP@ at the keyboard."
macro_2 = "One moment please, @USERNAME@..."
protocol_1 = "Zmodem"
protocol_2 = "Ymodem"
protocol_3 = "Xmodem"

[door]
user_name = "Ann Caller"
user_location = "Port Ellis"
real_name = "Ann Caller"
net_name = "ann"
password = ""
phone = "555-0100"
computer = "PC"
access_group = "A"               # names A.NFO, the caller's conference list
conference = 0
page_length = 24
security = 20
calls = 12
uploads = 3
downloads = 7
bytes_up = 120000.0
bytes_down = 480000.0
messages_left = 4
messages_read = 31
last_call_date = "12-20-26"
seconds_left = 3600              # 60 minutes
enter_time = "now"               # HH:MM:SS, or "now": the time of `doorkit build`
language = 1
protocol = 1
baud_text = "Local"
sysop_available = true           # the sysop accepts pages
status_bar_shown = true
capture_on = false
graphics_mode = "ANS"            # ANS for ANSI callers, anything else plain
node = 1

[strings]
language = 1
records = 200
10 = "@X0E sysop's colour in the chats"
11 = "@X0B caller's colour in the chats"
71 = "@X0APress [Enter] to continue..."
72 = "@X0EMore? (Y)es, (N)o, (NS) non-stop:"
73 = "@X0BThe sysop is picking a file to show you..."
74 = "@X0BHere it comes:"
200 = "@X0CLess than three minutes left in this door!"
)";

// Must agree with the last part of capture_dir. No sample text lies in this directory, so it has
// to be created by name, while text1 and the conference directories follow from the files in them.
constexpr char kLogDir[] = "logs";  // capture_dir above

// A host path inside a TOML basic string.
std::string TomlEscaped(const std::string& s) {
  // Quotes and backslashes each get a backslash in front: the five characters a"b\c become
  // a\"b\\c. Without this a quote in a directory name would end the TOML string early.
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // searched text is not replaced again. The searched text must not be empty, or it would match at
  // every position and the loop would not end.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  // Binary mode keeps the CR LF line ends of the texts as they are.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Buffered data may fail to reach the disk only when it is flushed, so the stream is closed
  // before it is tested.
  out.close();
  if (!out) throw BoardError("cannot write " + path.string());
}

}  // namespace

std::string SampleBoardToml(const std::string& dir) {
  // Escaping comes before the replacement, so it touches the directory alone and not the quotes of
  // the description.
  return ReplaceAll(kToml, "@DIR@", TomlEscaped(dir));
}

std::vector<std::string> InitSampleBoard(const std::string& dir_arg, const dos::Dos& dos) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::absolute(dir_arg).lexically_normal();
  // Normalising keeps a trailing slash, so /srv/board/ is cut to /srv/board and the paths built
  // from it have no double slash. The size test leaves the root directory as a single slash.
  std::string dir_text = dir.string();
  while (dir_text.size() > 1 && dir_text.back() == '/') dir_text.pop_back();
  const fs::path toml_path = fs::path(dir_text) / "board.toml";
  if (fs::exists(toml_path)) throw BoardError(toml_path.string() + ": exists; not overwritten");

  // Checked in full before anything is written.
  const std::string toml = SampleBoardToml(dir_text);
  // A directory too long for its record field is refused here, while nothing has been created yet.
  const BoardDescription board = ParseBoard(toml, toml_path.string(), dir_text);
  const std::vector<SampleFile> texts = SampleTextFiles(dir_text);

  // Opening a file does not create its parent directory, so all of them are made first. A text at
  // the top level, such as CONFCFG.1, has an empty parent and yields the board directory again;
  // repeats do no harm, as an existing directory is no error.
  std::vector<fs::path> dirs = {fs::path(dir_text), fs::path(dir_text) / kLogDir};
  for (const SampleFile& f : texts)
    dirs.push_back(fs::path(dir_text) / fs::path(f.name).parent_path());
  for (const fs::path& d : dirs) {
    // The error code form does not throw for file system errors, which lets them be passed on as
    // BoardError with the path in front.
    std::error_code ec;
    fs::create_directories(d, ec);
    if (ec) throw BoardError(d.string() + ": " + ec.message());
  }

  std::vector<std::string> written;
  WriteFile(toml_path, toml);
  written.push_back(toml_path.string());
  for (const std::string& host : WriteBoardFiles(board, dos)) written.push_back(host);
  for (const SampleFile& f : texts) {
    WriteFile(fs::path(dir_text) / f.name, f.content);
    written.push_back((fs::path(dir_text) / f.name).string());
  }
  return written;
}

}  // namespace doorkit
