#include "kit/core/drop_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>

namespace kit {
namespace {

// The nodes a drop file may name, as a refusal gives them: "1..225".
std::string NodeRange() {
  return std::to_string(kLowestNode) + ".." + std::to_string(kHighestNode);
}

constexpr std::uint64_t kMaxNumber = 9'999'999'999;  // ten digits, enough for any field
// What the caller record holds: speeds and seconds in 32 bits, the security level and
// page length in a byte.
constexpr std::uint64_t kMaxSpeed = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kMaxMinutes = std::numeric_limits<std::int32_t>::max() / 60;
constexpr std::uint64_t kMaxByte = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint64_t kMaxEmulation = 4;  // ASCII, ANSI, Avatar, RIP, max graphics
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Also takes off a carriage return, so a line from a file with CR LF ends reads the same when only
// the LF was removed. The result is a view into the caller's text and lives no longer than that
// text.
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimRight(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Empty text is refused, so a blank line is never read as 0, and so is a sign, as in "-5". The
// limit of ten counts characters: eleven digits are refused even if the first are zeros.
bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() <= 10 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that AllDigits has accepted: other characters would give nonsense, and a much
// longer number could wrap before the limit is applied.
std::uint64_t DigitsValue(std::string_view s) {
  std::uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return std::min(v, kMaxNumber);
}

// Holds a number at the largest value of its field where a plain cast would wrap: 1000 becomes 255
// in eight bits, not 232. The input is unsigned, so no lower limit is needed.
template <typename T>
T Clamped(std::uint64_t v) {
  return static_cast<T>(std::min<std::uint64_t>(v, std::numeric_limits<T>::max()));
}

// Reads the fields of one file, line by line; the first field that cannot be read stays
// as the error, and every later read is skipped.
class Fields {
 public:
  // Keeps references only, so the lines and the error must outlive this object.
  Fields(const std::vector<std::string>& lines, DropFileError& error)
      : lines_(lines), error_(error) {}

  bool ok() const { return ok_; }

  // The line's text without its trailing spaces.
  std::string Text(int line) const { return std::string(TrimRight(lines_[line - 1])); }
  bool Has(int line) const { return line <= static_cast<int>(lines_.size()); }

  // A number of 0..`most`; `unit`, when given, follows the range in a refusal.
  std::optional<std::uint64_t> Number(int line, std::string_view field,
                                      std::uint64_t most = kMaxNumber, std::string_view unit = {}) {
    if (!ok_) return std::nullopt;
    const std::string_view text = Trim(lines_[line - 1]);
    return InRange(line, field, text, most, unit);
  }

  // A number that starts the line, as DORINFO's "38400 BAUD,N,8,1".
  std::optional<std::uint64_t> LeadingNumber(int line, std::string_view field) {
    if (!ok_) return std::nullopt;
    const std::string_view text = Trim(lines_[line - 1]);
    const std::size_t from = text.starts_with('-') ? 1 : 0;
    const std::size_t end = std::min(text.find_first_not_of("0123456789", from), text.size());
    if (end == from)
      return Fail(line, std::string(field) + " is not a number: \"" + std::string(text) + "\"");
    return InRange(line, field, text.substr(0, end), kMaxSpeed, {});
  }

  // COMn, COMn: or n; 0 is a local node.
  std::optional<int> ComPort(int line) {
    if (!ok_) return std::nullopt;
    const std::string_view text = Trim(lines_[line - 1]);
    // Works on an upper-case copy, so the message can still quote the text as written. "com3:"
    // becomes "COM3:", then "3:", then "3"; a bare "COM" leaves nothing and is refused.
    std::string digits = Upper(text);
    if (digits.starts_with("COM")) digits.erase(0, 3);
    if (digits.ends_with(':')) digits.pop_back();
    if (AllDigits(digits) && DigitsValue(digits) <= kHighestComPort)
      return static_cast<int>(DigitsValue(digits));
    return Fail(line, "\"" + std::string(text) + "\" is not a COM port (COM0 to COM8)");
  }

  std::optional<int> Node(int line) {
    const auto node = Number(line, "node");
    if (!node) return std::nullopt;
    if (*node >= kLowestNode && *node <= kHighestNode) return static_cast<int>(*node);
    return Fail(line, "node " + std::to_string(*node) + " is not in " + NodeRange());
  }

  std::optional<std::uint64_t> InRange(int line, std::string_view field, std::string_view text,
                                       std::uint64_t most, std::string_view unit) {
    const std::string name(field);
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return Fail(line, name + " is not a number: \"" + std::string(text) + "\"");
    if (negative) return Fail(line, name + " " + std::string(text) + " is negative");
    if (AllDigits(digits) && DigitsValue(digits) <= most) return DigitsValue(digits);
    return Fail(line, name + " " + std::string(digits) + " is out of range 0.." +
                          std::to_string(most) + (unit.empty() ? "" : " ") + std::string(unit));
  }

  // Only the first call records its message; later ones leave it alone. Returning nullopt lets a
  // reader of any optional type end with "return Fail(...)".
  std::nullopt_t Fail(int line, std::string what) {
    if (ok_) error_ = {line, std::move(what)};
    ok_ = false;
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& lines_;
  DropFileError& error_;
  bool ok_ = true;
};

// Multiplies in 64 bits before limiting: 30 gives 1800, while 9999999999 minutes are held at
// 2147483647 seconds.
std::int32_t SecondsOf(std::uint64_t minutes) {
  return Clamped<std::int32_t>(minutes * 60);
}

void ReadDoor32(Fields& f, DropFile& d) {
  const auto link = f.Number(1, "link type");
  if (link && *link > 2)
    f.Fail(1, "link type " + std::to_string(*link) + " is not 0 (local), 1 (serial) or 2 (telnet)");
  if (!f.ok()) return;
  if (*link != 0) {
    d.link = *link == 2 ? DropLink::kHandleTelnet : DropLink::kHandleRaw;
    const auto handle = f.Number(2, "handle");
    if (handle && *handle > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      f.Fail(2, "handle " + std::to_string(*handle) + " is not a descriptor number");
    if (handle) d.handle = static_cast<int>(*handle);
    d.handle_line = 2;
    if (auto speed = f.Number(3, "line speed", kMaxSpeed)) d.speed = Clamped<std::int32_t>(*speed);
  }
  d.name = f.Text(6);
  if (auto security = f.Number(8, "security level", kMaxByte))
    d.security = Clamped<std::uint8_t>(*security);
  if (auto minutes = f.Number(9, "time left", kMaxMinutes, "minutes"))
    d.seconds_left = SecondsOf(*minutes);
  if (auto emulation = f.Number(10, "emulation", kMaxEmulation)) d.ansi = *emulation != 0;
  if (auto node = f.Node(11)) d.node = *node;
  d.node_line = 11;
}

void ReadDoorSys(Fields& f, DropFile& d) {
  const auto com = f.ComPort(1);
  if (com && *com != 0) {
    d.link = DropLink::kComPort;
    d.com_port = *com;
    if (auto speed = f.Number(2, "line speed", kMaxSpeed)) d.speed = Clamped<std::int32_t>(*speed);
  }
  if (auto node = f.Node(4)) d.node = *node;
  d.node_line = 4;
  d.name = f.Text(10);
  d.location = f.Text(11);
  if (auto security = f.Number(15, "security level", kMaxByte))
    d.security = Clamped<std::uint8_t>(*security);
  if (auto minutes = f.Number(19, "time left", kMaxMinutes, "minutes"))
    d.seconds_left = SecondsOf(*minutes);
  // GR is graphics; NG and 7E (a 7-bit caller) are plain text.
  const std::string graphics = Upper(Trim(f.Text(20)));
  d.ansi = graphics != "NG" && graphics != "7E";
  if (auto length = f.Number(21, "page length", kMaxByte))
    d.page_length = Clamped<std::uint8_t>(*length);
  if (f.Has(35)) d.sysop = f.Text(35);  // the 52-line form only
}

void ReadDorInfo(Fields& f, DropFile& d) {
  const auto com = f.ComPort(4);
  if (com && *com != 0) {
    d.link = DropLink::kComPort;
    d.com_port = *com;
    if (auto speed = f.LeadingNumber(5, "line speed")) d.speed = Clamped<std::int32_t>(*speed);
  }
  const std::string first = f.Text(7);
  const std::string last = f.Text(8);
  d.name = last.empty() ? first : first + " " + last;
  d.location = f.Text(9);
  const std::string sysop_last = f.Text(3);
  d.sysop = sysop_last.empty() ? f.Text(2) : f.Text(2) + " " + sysop_last;
  if (auto graphics = f.Number(10, "graphics mode", kMaxByte)) d.ansi = *graphics != 0;
  if (auto security = f.Number(11, "security level", kMaxByte))
    d.security = Clamped<std::uint8_t>(*security);
  if (auto minutes = f.Number(12, "time left", kMaxMinutes, "minutes"))
    d.seconds_left = SecondsOf(*minutes);
}

// One format: its file's name (n stands for the node's digits, which may be left out), the
// lines a whole file has, those of an older form that only blank lines may follow (0:
// none), whether it says where the caller calls from, and its reader.
struct FormatRow {
  DropFormat format;
  std::string_view name;
  int lines;
  int older_lines;
  bool gives_location;
  void (*read)(Fields& f, DropFile& d);
};

constexpr std::array<FormatRow, 3> kFormats{{
    {DropFormat::kDoor32, "DOOR32.SYS", 11, 0, false, ReadDoor32},
    {DropFormat::kDoorSys, "DOOR.SYS", 52, 31, true, ReadDoorSys},
    {DropFormat::kDorInfo, "DORINFOn.DEF", 13, 0, true, ReadDorInfo},
}};

const FormatRow& RowOf(DropFormat format) {
  return *std::find_if(kFormats.begin(), kFormats.end(),
                       [format](const FormatRow& row) { return row.format == format; });
}

bool NodeInName(const FormatRow& row) {
  return row.name.find('n') != std::string_view::npos;
}

// Whether an upper-case file name is the row's, with the node its name gives in `node`
// (kDorInfoNamesNoNode where the n is left out).
bool NameMatches(const FormatRow& row, std::string_view name, int& node) {
  if (!NodeInName(row)) return name == row.name;
  const std::size_t n = row.name.find('n');
  const std::string_view prefix = row.name.substr(0, n), suffix = row.name.substr(n + 1);
  if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix))
    return false;
  const std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.empty()) {
    node = kDorInfoNamesNoNode;
    return true;
  }
  if (!AllDigits(digits)) return false;
  node = static_cast<int>(std::min<std::uint64_t>(DigitsValue(digits), 1000));
  return true;
}

// "DOOR32.SYS, DOOR.SYS or DORINFOn.DEF"
std::string FormatNames() {
  std::string names;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (i > 0) names += i + 1 == kFormats.size() ? " or " : ", ";
    names += kFormats[i].name;
  }
  return names;
}

// The first line the file lacks, when it has fewer than its format needs.
bool Complete(const FormatRow& row, const std::vector<std::string>& lines, DropFileError& error) {
  const int have = static_cast<int>(lines.size());
  int needed = row.older_lines > 0 ? row.older_lines : row.lines;
  // Between the two forms only blank lines may follow the older one's.
  if (row.older_lines > 0 && have > row.older_lines && have < row.lines &&
      std::any_of(lines.begin() + row.older_lines, lines.end(),
                  [](const std::string& l) { return !Trim(l).empty(); }))
    needed = row.lines;
  if (have >= needed) return true;
  std::string form = std::to_string(row.lines) + " lines";
  if (row.older_lines > 0) form += ", or " + std::to_string(row.older_lines) + " in its older form";
  error = {have + 1, "missing: a " + std::string(row.name) + " has " + form + ", this one has " +
                         std::to_string(have)};
  return false;
}

// Both kinds of slash end a directory. A path that ends in one gives an empty name, which matches
// no format.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<DropFormat> DropFileFormat(std::string_view path, int& dorinfo_node) {
  const std::string name = Upper(BaseName(path));
  for (const FormatRow& row : kFormats)
    if (NameMatches(row, name, dorinfo_node)) return row.format;
  return std::nullopt;
}

std::optional<DropFile> ParseDropFile(std::string_view path, const std::vector<std::string>& lines,
                                      DropFileError& error) {
  int dorinfo_node = 0;
  const auto format = DropFileFormat(path, dorinfo_node);
  if (!format) {
    error = {0, "not a drop file: its name must be " + FormatNames()};
    return std::nullopt;
  }
  const FormatRow& row = RowOf(*format);
  // A file saved by an editor of today may begin with UTF-8's byte-order mark.
  std::vector<std::string> text = lines;
  if (!text.empty() && text[0].starts_with(kByteOrderMark)) text[0].erase(0, kByteOrderMark.size());
  if (!Complete(row, text, error)) return std::nullopt;

  DropFile d;
  d.format = *format;
  d.gives_location = row.gives_location;
  Fields fields(text, error);
  if (dorinfo_node == kDorInfoNamesNoNode)
    dorinfo_node = 0;  // the command line's
  else if (NodeInName(row) && (dorinfo_node < kLowestNode || dorinfo_node > kHighestNode))
    fields.Fail(0, "node " + std::to_string(dorinfo_node) + " is not in " + NodeRange());
  d.node = dorinfo_node;
  row.read(fields, d);
  if (!fields.ok()) return std::nullopt;
  return d;
}

std::string DropFileMessage(std::string_view path, const DropFileError& error) {
  std::string message(path);
  if (error.line > 0) message += " line " + std::to_string(error.line);
  return message + ": " + error.what;
}

}  // namespace kit
