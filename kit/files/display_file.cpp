// Display files: the variant chosen for the caller (a .PCB file for everyone, else the
// .ANS or .ASC of the caller's graphics mode; a name ending in ALL replaced by the
// caller's access group), shown through the output path with paging and stop.
#include "kit/files/display_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kit/comm/comm.h"
#include "kit/comm/shutdown.h"
#include "kit/core/file_lookup.h"
#include "kit/core/runtime_error.h"
#include "kit/files/byte_reader.h"
#include "kit/output/expand_codes.h"
#include "kit/output/output.h"
#include "platform/dos/dos_file.h"
#include "text/control_chars.h"
#include "text/text_helpers.h"

namespace kit {
namespace {

using text::kCr;
using text::kEsc;
using text::kLf;

bool AnyVariantExists(DoorRun& run, const text::Str& base) {
  return FileExists(run, base + ".PCB") || FileExists(run, base + ".ANS") ||
         FileExists(run, base + ".ASC");
}

bool EndsInAll(const text::Str& path) {
  return path.size() >= 3 && text::UpperCase(path.Copy(path.size() - 2, 3)) == "ALL";
}

// The last component of the path holds a dot.
bool HasExtension(const text::Str& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    unsigned char c = path[i - 1];
    if (c == '.') return true;
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return false;
}

// A name ending in ALL: the file display prefers the access group's file when one exists;
// the plain display keeps the ALL file when one exists.
text::Str ChooseAllFile(DoorRun& run, const text::Str& path, bool plain) {
  if (!EndsInAll(path)) return path;
  text::Str candidate = path.Copy(1, path.size() - 3) + run.info.AccessGroup();
  if (plain) return AnyVariantExists(run, path) ? path : candidate;
  return AnyVariantExists(run, candidate) ? candidate : path;
}

text::Str ChooseFile(DoorRun& run, const text::Str& name, bool plain) {
  text::Str path = ChooseAllFile(run, name, plain);
  if (HasExtension(path)) return path;
  if (FileExists(run, path + ".PCB")) return path + ".PCB";
  return path + "." + run.info.GraphicsMode();
}

void NoteStop(DoorRun& run, bool& stop) {
  DoorState& state = run.state();
  if (state.StopDisplay) {
    state.StopDisplay = false;
    stop = true;
  }
}

// A long display has no wait of its own between more-prompts: each piece looks whether the
// caller is still there, so a hang-up or a signal ends the run at once, not at the end.
void WatchCaller(DoorRun& run) {
  if (CallerLost(run)) CloseDoor(run, 0, "Lost carrier", true);
}

// The chunk so far, and whether a code may start anywhere in it.
struct Chunk {
  text::Str text;
  bool may_hold_code = false;
};

// A chunk where no code may start is shown as it stands, as Print would show it.
void ShowChunk(DoorRun& run, Chunk& chunk) {
  WatchCaller(run);
  if (chunk.may_hold_code) {
    Print(run, chunk.text);
  } else if (!chunk.text.empty()) {
    PrintTyped(run, chunk.text);
  }
  chunk.text.clear();
  chunk.may_hold_code = false;
}

// Each character's class: what ends a run of characters in a line (the line's end, a
// line feed, which never shows, and an ESC, which starts a chunk), and where a code may
// start.
constexpr std::uint8_t kEndsRun = 1;
constexpr std::uint8_t kCodeStart = 2;
constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  t[kCr] = t[kLf] = t[kEsc] = kEndsRun;
  for (std::size_t c = 0; c < t.size(); ++c)
    if (MayStartCode(static_cast<std::uint8_t>(c))) t[c] |= kCodeStart;
  return t;
}();

// Characters of a line added to the chunk, which is shown each time it is full.
void AddPlain(DoorRun& run, Chunk& chunk, std::string_view plain, bool may_hold_code) {
  while (!plain.empty()) {
    std::size_t take = std::min(plain.size(), text::Str::kCapacity - chunk.text.size());
    chunk.text += plain.substr(0, take);
    chunk.may_hold_code = chunk.may_hold_code || may_hold_code;
    plain.remove_prefix(take);
    if (chunk.text.size() == text::Str::kCapacity) ShowChunk(run, chunk);
  }
}

// The characters at the front of `ahead` up to one that ends the run, and the classes
// seen among them.
std::size_t RunLength(std::string_view ahead, std::uint8_t& seen) {
  std::size_t n = 0;
  for (; n < ahead.size(); ++n) {
    std::uint8_t k = kClass[static_cast<std::uint8_t>(ahead[n])];
    if (k & kEndsRun) break;
    seen |= k;
  }
  return n;
}

// One line up to a carriage return, control-Z or the end, in chunks of at most 255
// characters; an ESC starts a new chunk, so an escape sequence is handed on from its
// start. Line feeds never show. Returns whether the line held anything.
bool ShowLine(DoorRun& run, ByteReader& file) {
  Chunk chunk;
  bool any = false;
  for (std::string_view ahead; !(ahead = file.Buffered()).empty();) {
    std::uint8_t seen = 0;
    std::size_t plain = RunLength(ahead, seen);
    any = any || plain != 0;
    AddPlain(run, chunk, ahead.substr(0, plain), (seen & kCodeStart) != 0);
    file.Skip(plain);
    if (plain == ahead.size()) continue;
    auto c = static_cast<std::uint8_t>(ahead[plain]);
    file.Skip(1);
    if (c == kCr) break;
    if (c == kLf) continue;
    any = true;
    ShowChunk(run, chunk);  // an ESC starts a chunk
    chunk.text.push_back(static_cast<char>(c));
  }
  ShowChunk(run, chunk);
  return any;
}

void SwitchPagingOn(DoorRun& run) {
  DoorState& state = run.state();
  if (!state.PagingOn) state.LineCounter = 1;
  state.PagingOn = true;
}

}  // namespace

bool DisplayFile(DoorRun& run, const text::Str& name) {
  text::Str path = ChooseFile(run, name, false);
  ByteReader file;
  bool opened = file.Open(run, path.view());
  bool stop = false;
  bool first_line = true;
  while (opened && !file.Eof() && !stop && !run.state().DisplayAbort) {
    bool shown = ShowLine(run, file);
    // A file that starts with an empty line does not start with a blank line on screen.
    if (!file.Eof() && (shown || !first_line)) PrintLn(run, "");
    first_line = false;
    NoteStop(run, stop);
  }
  file.Close();
  SwitchPagingOn(run);
  return opened;
}

bool DisplayFilePlain(DoorRun& run, const text::Str& name) {
  text::Str path = ChooseFile(run, name, true);
  dos::TextFile file;
  bool opened = file.OpenRead(run.dos, path.view()) == dos::kOk;
  bool stop = false;
  while (opened && !file.Eof() && !stop && !run.state().DisplayAbort) {
    text::Str line;
    int error = file.ReadLine(line);
    if (error != dos::kOk) RunTimeError(run, error, path.view());
    WatchCaller(run);
    PrintPlainLn(run, line);
    NoteStop(run, stop);
  }
  if (opened) file.Close();
  run.state().PagingOn = true;
  return opened;
}

}  // namespace kit
