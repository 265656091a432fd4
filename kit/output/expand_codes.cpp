// The @-code interpreter. One scan over the text fills up to three parts; each @-code name
// has a small handler in the table below that computes its value (and runs its action at
// once, so actions happen before any of the text is shown).
#include "kit/output/expand_codes.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "kit/comm/comm.h"
#include "kit/core/conference.h"
#include "kit/output/output.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

using text::kEsc;
constexpr char kCtrlA = 1;
constexpr std::size_t kPlainLimit = 255;
constexpr std::size_t kColourLimit = 254;
constexpr std::size_t kMaxWidthChars = 5;
constexpr double kLongMax = 2147483647.0;

// The working record of one call; nested calls each have their own.
struct ExpandState {
  ExpandState(DoorRun& r, const text::Str& s) : run(r), src(s) {}

  DoorRun& run;
  const text::Str& src;
  bool ansi = false;
  std::size_t position = 1;
  std::uint8_t field_length = 1;
  int selector = 0;
  text::Str value;
  text::Str previous;
  bool after_code = false;
  ExpandedText parts;

  unsigned char At(std::size_t pos) const { return src.At1(pos); }  // 0 past the end
};

unsigned char Upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// True when the text at `pos`, in capitals, begins with `name`; never reads past the end.
bool MatchesAt(const ExpandState& e, std::size_t pos, std::string_view name) {
  if (pos + name.size() - 1 > e.src.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Upper(e.At(pos + i)) != static_cast<unsigned char>(name[i])) return false;
  return true;
}

// A piece goes whole into the part the selector names; the selector moves on when the
// piece would reach the limit. The third part is never tested and cuts at 255.
void Append(ExpandState& e, std::string_view piece, std::size_t limit) {
  if (e.selector == 0 && e.parts[0].size() + piece.size() >= limit) e.selector = 1;
  if (e.selector == 1 && e.parts[1].size() + piece.size() >= limit) e.selector = 2;
  e.parts[e.selector] += piece;
}

// Removes `count` characters from the end of the part being filled, or nothing when the
// part is shorter than that.
void RemoveFromPart(ExpandState& e, std::size_t count) {
  text::Str& part = e.parts[e.selector];
  if (count <= part.size()) part.Truncate(part.size() - count);
}

text::Str Number(std::int32_t v) {
  return text::LongToStr(v, 0);
}

// ---- Handlers, one per code name -------------------------------------------------------

enum class Field { kLength, kFixed, kUnchanged };

using Handler = void (*)(ExpandState&);

template <text::Str (DoorInfo::*Get)() const>
void InfoText(ExpandState& e) {
  e.value = (e.run.info.*Get)();
}
template <text::Str (BoardConfig::*Get)() const>
void ConfigText(ExpandState& e) {
  e.value = (e.run.config.*Get)();
}
template <std::int32_t (DoorInfo::*Get)() const>
void InfoLong(ExpandState& e) {
  e.value = Number((e.run.info.*Get)());
}
template <std::uint8_t (DoorInfo::*Get)() const>
void InfoByte(ExpandState& e) {
  e.value = Number((e.run.info.*Get)());
}
template <double (DoorInfo::*Get)() const>
void InfoReal(ExpandState& e) {
  e.value = text::RealToStr((e.run.info.*Get)(), 0);
}
template <char Final>
void CursorMove(ExpandState& e) {
  e.value = text::Str::Of(kEsc) + "[1" + Final;
}

std::uint8_t CurrentConference(const DoorRun& run) {
  return run.info.U8(DoorInfo::kConference);
}

void BytesAvail(ExpandState& e) {
  const DoorInfo& info = e.run.info;
  if (info.RatioType() == 4) {
    e.value = Number(static_cast<std::int32_t>(static_cast<std::uint32_t>(info.ByteAllowance()) -
                                               static_cast<std::uint32_t>(info.BytesCounted())));
    return;
  }
  double x = info.Ratio() * info.BytesUp() - info.BytesDown();
  if (x > info.ByteAllowance())
    e.value = Number(info.ByteAllowance());
  else if (x <= 0)
    e.value = text::Str("0");
  else if (x >= kLongMax)
    e.value = text::Str("2147483647");
  else
    e.value = text::RealToStr(x, 0);
}

void ConfNum(ExpandState& e) {
  if (e.run.config.ConfOrdinals())
    e.value = Number(ConferenceOrdinal(e.run, CurrentConference(e.run)));
  else
    e.value = Number(static_cast<std::int16_t>(e.run.info.U16(DoorInfo::kConference)));
}

void ConfName(ExpandState& e) {
  e.value = ConferenceName(e.run, CurrentConference(e.run));
}
void LastDir(ExpandState& e) {
  e.value = Number(LastFileDirectory(e.run, CurrentConference(e.run)));
}
void Who1(ExpandState& e) {
  e.value = text::Str(e.run.info.Who1() ? "YES" : "NO ");
}

void HangUp(ExpandState& e) {
  e.value.clear();
  if (e.run.config.PortSpeed() != 0) ComHangUp(e.run);
}

void Enter(ExpandState& e) {
  e.value = text::Str("\r\n");
}
void TimeLeft(ExpandState& e) {
  e.value = Number(e.run.info.SecondsLeft() / 60);
}
void Time(ExpandState& e) {
  e.value = text::TimeStr(e.run.machine.Now());
}
void Date(ExpandState& e) {
  e.value = text::DateStr(e.run.machine.Now());
}

void Delay(ExpandState& e) {
  e.value.clear();
  e.run.machine.DelayMs(100);
}

void Protocol(ExpandState& e) {
  std::uint8_t n = e.run.info.ProtocolNumber();
  e.value = n > 0 ? e.run.config.Protocol(n) : text::Str("None");
}

void SetPaging(ExpandState& e, bool on) {
  e.value.clear();
  e.run.state().PagingOn = on;
  e.run.state().LineCounter = 0;
}
void PauseOff(ExpandState& e) {
  SetPaging(e, false);
}
void PauseOn(ExpandState& e) {
  SetPaging(e, true);
}

void Pause(ExpandState& e) {
  e.value.clear();
  EnterPrompt(e.run);
}

void RatioType(ExpandState& e) {
  static constexpr const char* kTypes[] = {"NONE", "FILES&BYTES", "FILES", "BYTES", "DISABLED"};
  std::uint8_t type = e.run.info.RatioType();
  e.value = text::Str(type < 5 ? kTypes[type] : "");
}

void Ratio(ExpandState& e) {
  e.value = e.run.info.RatioType() < 4 ? Number(e.run.info.Ratio()) : text::Str("DISABLED");
}

// Up to `max` characters from the position, stopping before `stop` or the end.
text::Str TakeUntil(ExpandState& e, unsigned char stop, std::size_t max) {
  text::Str taken;
  while (taken.size() < max && e.position <= e.src.size() && e.At(e.position) != stop)
    taken += static_cast<char>(e.At(e.position++));
  return taken;
}

// The cursor moves at once, so its sequence reaches both screens before this text does.
void GotoXYCode(ExpandState& e) {
  text::Str column = TakeUntil(e, ',', 2);
  ++e.position;  // the separator
  text::Str row = TakeUntil(e, '@', 2);
  e.value.clear();
  GotoXY(e.run, text::StrToInt(column), text::StrToInt(row));
}

void Mci(ExpandState& e) {
  unsigned char c = e.At(e.position);
  int n = c >= '0' && c <= '9' ? c - '0' : 0;
  ++e.position;
  e.value.clear();
  if (n == 0) return;
  const MciEntry* entry = e.run.object->mci_head.get();
  for (int i = 1; entry && i < n; ++i) entry = entry->next.get();
  if (!entry) return;
  e.value = entry->text;
  e.field_length = static_cast<std::uint8_t>(e.value.size());
}

struct Code {
  std::string_view name;
  Handler handler;
  Field field;
  std::uint8_t fixed = 0;
};

// Tried in this order: where one name begins another, the longer one comes first.
constexpr Code kCodes[] = {
    {"BAUDSTR", InfoText<&DoorInfo::BaudText>, Field::kLength},
    {"BOARDNAME", ConfigText<&BoardConfig::BoardName>, Field::kLength},
    {"BYTESAVAIL", BytesAvail, Field::kLength},
    {"CALLS", InfoLong<&DoorInfo::Calls>, Field::kLength},
    {"COMPUTER", InfoText<&DoorInfo::Computer>, Field::kLength},
    {"CONFNUM", ConfNum, Field::kLength},
    {"CONFNAME", ConfName, Field::kLength},
    {"CPSDOWN", InfoLong<&DoorInfo::DownloadCps>, Field::kLength},
    {"CPSUP", InfoLong<&DoorInfo::UploadCps>, Field::kLength},
    {"LEFT", CursorMove<'D'>, Field::kLength},
    {"RIGHT", CursorMove<'C'>, Field::kLength},
    {"REALNAME", InfoText<&DoorInfo::RealName>, Field::kLength},
    {"LOCATION", InfoText<&DoorInfo::UserLocation>, Field::kLength},
    {"PHONE", InfoText<&DoorInfo::Phone>, Field::kLength},
    {"WHO1", Who1, Field::kLength},
    {"LASTDIR", LastDir, Field::kLength},
    {"SYSOP", ConfigText<&BoardConfig::SysopName>, Field::kLength},
    {"HANGUP", HangUp, Field::kFixed, 0},
    {"LOCATED", ConfigText<&BoardConfig::Location>, Field::kLength},
    {"USERNAME", InfoText<&DoorInfo::UserName>, Field::kLength},
    {"SENTBY", InfoText<&DoorInfo::SentBy>, Field::kLength},
    {"NAME", InfoText<&DoorInfo::UserName>, Field::kLength},
    {"ONLINEBAUD", InfoText<&DoorInfo::ConnectSpeed>, Field::kLength},
    {"NODE", InfoByte<&DoorInfo::Node>, Field::kLength},
    {"NETNAME", InfoText<&DoorInfo::NetName>, Field::kLength},
    {"ENTER", Enter, Field::kFixed, 5},
    {"TIMELEFT", TimeLeft, Field::kLength},
    {"TIME", Time, Field::kFixed, 8},
    {"DATE", Date, Field::kFixed, 8},
    {"DELAY", Delay, Field::kFixed, 5},
    {"PROTOCOL", Protocol, Field::kLength},
    {"PAUSEOFF", PauseOff, Field::kUnchanged},
    {"PAUSEON", PauseOn, Field::kUnchanged},
    {"PAUSE", Pause, Field::kFixed, 5},
    {"DLBYTES", InfoReal<&DoorInfo::BytesDown>, Field::kLength},
    {"RATIOTYPE", RatioType, Field::kLength},
    {"RATIO", Ratio, Field::kLength},
    {"MSGLEFT", InfoLong<&DoorInfo::MessagesLeft>, Field::kLength},
    {"MSGREAD", InfoLong<&DoorInfo::MessagesRead>, Field::kLength},
    {"LASTDATEON", InfoText<&DoorInfo::LastCallDate>, Field::kLength},
    {"SECURITY", InfoByte<&DoorInfo::Security>, Field::kLength},
    {"UPBYTES", InfoReal<&DoorInfo::BytesUp>, Field::kLength},
    {"DLFILES", InfoLong<&DoorInfo::Downloads>, Field::kLength},
    {"UPFILES", InfoLong<&DoorInfo::Uploads>, Field::kLength},
    {"UP", CursorMove<'A'>, Field::kLength},
    {"DOWN", CursorMove<'B'>, Field::kLength},
    {"GOTOXY:", GotoXYCode, Field::kFixed, 0},
    {"MCI", Mci, Field::kUnchanged},
};
static_assert(std::size(kCodes) == 48);

// ---- The scanner -----------------------------------------------------------------------

// After a code: its value becomes the previous value (unless it is "@"), the closing "@"
// is stepped over (with an empty field, any character but the ":" of a width suffix),
// and the value is appended.
void FinishCode(ExpandState& e) {
  if (e.value != "@") e.previous = e.value;
  unsigned char at = e.At(e.position);
  if (e.field_length != 0) {
    if (at == '@') ++e.position;
  } else if (at != ':') {
    ++e.position;
  }
  Append(e, e.value.view(), kPlainLimit);
}

// The position is just past the "@". An unknown name gives "@" and the scan goes on at
// the next character, so the would-be name is shown as written.
void NamedCode(ExpandState& e) {
  unsigned char first = Upper(e.At(e.position));
  for (const Code& code : kCodes) {
    if (static_cast<unsigned char>(code.name[0]) != first || !MatchesAt(e, e.position, code.name))
      continue;
    e.position += code.name.size();
    code.handler(e);
    if (code.field == Field::kLength)
      e.field_length = static_cast<std::uint8_t>(e.value.size());
    else if (code.field == Field::kFixed)
      e.field_length = code.fixed;
    FinishCode(e);
    return;
  }
  Append(e, "@", kPlainLimit);
}

// A run of plain characters, cut between the parts as the characters one by one would be:
// each part but the third takes up to one short of the limit.
void AppendRun(ExpandState& e, std::string_view run) {
  while (!run.empty()) {
    if (e.selector == 0 && e.parts[0].size() + 1 >= kPlainLimit) e.selector = 1;
    if (e.selector == 1 && e.parts[1].size() + 1 >= kPlainLimit) e.selector = 2;
    std::size_t take = e.selector < 2 ? kPlainLimit - 1 - e.parts[e.selector].size() : run.size();
    take = std::min(take, run.size());
    e.parts[e.selector] += run.substr(0, take);
    run.remove_prefix(take);
  }
}

// Where the scan must look again is where a code may start; every character before it
// is plain text.
bool Plain(unsigned char c) {
  return !MayStartCode(c);
}

void PlainRun(ExpandState& e) {
  std::size_t end = e.position;
  while (end <= e.src.size() && Plain(e.At(end))) ++end;
  e.after_code = false;
  e.field_length = 0;
  AppendRun(e, e.src.view().substr(e.position - 1, end - e.position));
  e.position = end;
}

void PlainChar(ExpandState& e, unsigned char c) {
  e.after_code = false;
  ++e.position;
  if (c == kCtrlA) {
    EnterPrompt(e.run);
    return;
  }
  e.field_length = 0;
  Append(e, std::string_view(reinterpret_cast<const char*>(&c), 1), kPlainLimit);
}

void ClearScreenCode(ExpandState& e) {
  Append(e, e.ansi ? std::string_view("\x1b[2J") : std::string_view("\f"), kPlainLimit);
  e.run.state().LineCounter = 1;
  e.position += 5;
}

// Background and foreground halves of a colour sequence: the PC colour with its red and
// blue bits exchanged; a bright foreground is bold, a bright background blinks.
constexpr std::string_view kBackgroundPart[16] = {
    ";40",   ";44",   ";42",   ";46",   ";41",   ";45",   ";43",   ";47",
    ";40;5", ";44;5", ";42;5", ";46;5", ";41;5", ";45;5", ";43;5", ";47;5"};
constexpr std::string_view kForegroundPart[16] = {
    "[0;30", "[0;34", "[0;32", "[0;36", "[0;31", "[0;35", "[0;33", "[0;37",
    "[1;30", "[1;34", "[1;32", "[1;36", "[1;31", "[1;35", "[1;33", "[1;37"};
constexpr std::string_view kOtherBackground = ";47";
constexpr std::string_view kOtherForeground = "[1;30";

std::optional<int> HexDigit(unsigned char c, bool small_letters) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (small_letters && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

void ColourCode(ExpandState& e) {
  if (e.ansi) {
    std::optional<int> bg = HexDigit(e.At(e.position + 2), true);
    std::optional<int> fg = HexDigit(e.At(e.position + 3), false);
    text::Str seq = text::Str::Of(kEsc);
    seq += fg ? kForegroundPart[*fg] : kOtherForeground;
    seq += bg ? kBackgroundPart[*bg] : kOtherBackground;
    seq += 'm';
    Append(e, seq.view(), kColourLimit);
  }
  e.position += 4;
}

// A width of a suffix: an optional sign and decimal digits that fit 16 bits.
std::optional<std::int16_t> ParseWidth(const text::Str& s) {
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  std::int32_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

void AlignLeft(ExpandState& e, std::int16_t w) {
  int surplus = static_cast<int>(e.previous.size()) - w;
  if (surplus > 0) RemoveFromPart(e, static_cast<std::size_t>(surplus));
  e.value = w > e.field_length ? text::Str::Repeat(' ', w - e.field_length) : text::Str();
}

void AlignRight(ExpandState& e, std::int16_t w) {
  RemoveFromPart(e, e.field_length);
  text::Str cut = w > 0 ? e.previous.Copy(1, w) : text::Str();
  e.value = w > e.field_length ? text::Str::Repeat(' ', w - e.field_length) + cut : cut;
}

// A ":" that is shown as it stands; the scan resumes at the character after it.
void OrdinaryColon(ExpandState& e, text::Str shown) {
  e.after_code = false;
  e.field_length = 0;
  e.previous = shown;
  Append(e, shown.view(), kPlainLimit);
}

// The position is at the letter after ":". Only directly after a code is this a suffix;
// a malformed one shows its colon and letter and the scan resumes after the letter.
void WidthSuffix(ExpandState& e) {
  if (!e.after_code) {
    OrdinaryColon(e, ":");
    return;
  }
  unsigned char letter = e.At(e.position);
  ++e.position;
  std::size_t width_start = e.position;
  text::Str width_text = TakeUntil(e, '@', kMaxWidthChars);
  std::optional<std::int16_t> w;
  if (e.position <= e.src.size() && e.At(e.position) == '@') w = ParseWidth(width_text);
  if (!w) {
    e.position = width_start;
    OrdinaryColon(e, text::Str(":") + static_cast<char>(letter));
    return;
  }
  ++e.position;  // the closing "@"
  if (Upper(letter) == 'A')
    AlignLeft(e, *w);
  else
    AlignRight(e, *w);
  e.field_length = 0;
  e.after_code = false;
  e.previous = e.value;
  Append(e, e.value.view(), kPlainLimit);
}

bool SuffixStart(const ExpandState& e, unsigned char c) {
  unsigned char next = Upper(e.At(e.position + 1));
  return c == ':' && (next == 'A' || next == 'B');
}

}  // namespace

ExpandedText ExpandCodes(DoorRun& run, const text::Str& s) {
  ExpandState e{run, s};
  e.ansi = text::UpperCase(run.info.GraphicsMode()) == "ANS";
  while (e.position <= s.size()) {
    unsigned char c = e.At(e.position);
    unsigned char next = e.At(e.position + 1);
    if (Plain(c)) {
      PlainRun(e);
    } else if (c != '@' && !SuffixStart(e, c)) {
      PlainChar(e, c);
    } else if (c == '@' && MatchesAt(e, e.position + 1, "CLS@")) {
      ClearScreenCode(e);
    } else if (c == '@' && (next == 'X' || next == 'x')) {
      ColourCode(e);
    } else {
      e.value.clear();
      ++e.position;
      if (c == '@') {
        e.after_code = true;
        NamedCode(e);
      } else {
        WidthSuffix(e);
      }
    }
  }
  return e.parts;
}

}  // namespace kit
