// Display files: the variant chosen for the caller (a .PCB file for everyone, else the
// .ANS or .ASC of the caller's graphics mode; a name ending in ALL replaced by the
// caller's access group), shown through the output path with paging and stop.
#include "kit/files/display_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "kit/comm/comm.h"
#include "kit/comm/shutdown.h"
#include "kit/core/file_lookup.h"
#include "kit/core/runtime_error.h"
#include "kit/files/byte_reader.h"
#include "kit/files/plain_line.h"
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

// A long display has no wait of its own between more-prompts, so it keeps the watch
// itself and a hang-up or a signal ends the run at once, not at the end: the host's word
// that the caller is gone is a load, looked at with each chunk; the carrier is a driver's
// call, looked at with each block the file is read in, after the block's bytes went to
// the caller. Those bytes are held until then (HeldOutput) and go out as one.
//
// Chunks without codes that follow each other in the block are shown as one text, as
// their characters one after the other show (nothing comes between them).
class Display {
 public:
  explicit Display(DoorRun& run) : run_(run), out_(run) {}

  // Before the block is read over.
  void BlockDone() {
    ShowTyped();
    out_.Send();
    if (CarrierLost(run_)) CloseDoor(run_, 0, "Lost carrier", true);
  }
  // A chunk of a line; where no code may start it is shown as it stands, as Print would
  // show it. `in_block`: the characters stand in the reader's block, so they stay there
  // until the next BlockDone.
  void ShowChunk(std::string_view chars, bool may_hold_code, bool in_block) {
    if (run_.host.CallerGone()) EndForGone();
    if (may_hold_code) {
      ShowTyped();
      out_.Print(text::Str(chars));
    } else if (in_block) {
      AddTyped(chars);
    } else if (!chars.empty()) {
      ShowTyped();
      out_.Typed(chars);
    }
  }
  // A whole line of `chunks` chunks without codes standing in the block: what ShowChunk of
  // each shows, the host's word looked at for each.
  void ShowPlainLine(std::string_view line, int chunks) {
    for (int look = 0; look < chunks; ++look) {
      if (run_.host.CallerGone()) {
        AddTyped(line.substr(0, ChunkStart(line, look)));
        EndForGone();
      }
    }
    AddTyped(line);
  }
  void LineEnd() {
    ShowTyped();
    out_.LineEnd();
  }
  void End() {
    ShowTyped();
    out_.Send();
  }

 private:
  void AddTyped(std::string_view chars) {
    if (chars.empty()) return;
    if (typed_.data() + typed_.size() == chars.data()) {
      typed_ = std::string_view(typed_.data(), typed_.size() + chars.size());
    } else {
      ShowTyped();
      typed_ = chars;
    }
  }
  // Where chunk `n` (from 0) of a line starts: at its n-th ESC.
  static std::size_t ChunkStart(std::string_view line, int n) {
    std::size_t at = 0;
    for (std::size_t from = 0; n > 0; --n, from = at + 1)
      at = line.find(static_cast<char>(kEsc), from);
    return at;
  }
  // The caller is gone: what was shown goes out first.
  [[noreturn]] void EndForGone() {
    ShowTyped();
    out_.Send();
    CloseDoor(run_, 0, "Lost carrier", true);
  }
  void ShowTyped() {
    if (typed_.empty()) return;
    out_.Typed(typed_);
    typed_ = {};
  }

  DoorRun& run_;
  HeldOutput out_;
  std::string_view typed_;  // chunks without codes not shown yet, in the block
};

// Whether the file is at its end, read on where its block is used up.
bool AtEnd(Display& display, ByteReader& file) {
  if (file.UsedUp()) display.BlockDone();
  return file.Eof();
}

// The chunk so far: its characters where they stand in the reader's block while they
// follow each other there (the usual case), else a copy (across a line feed, or a block
// read on in the middle of it).
class Chunk {
 public:
  explicit Chunk(Display& display) : display_(display) {}
  std::size_t size() const { return copied_ ? text_.size() : view_.size(); }
  void Add(std::string_view chars, bool may_hold_code) {
    may_hold_code_ = may_hold_code_ || may_hold_code;
    if (chars.empty()) return;
    if (!copied_ && view_.empty()) {
      view_ = chars;
    } else if (!copied_ && view_.data() + view_.size() == chars.data()) {
      view_ = std::string_view(view_.data(), view_.size() + chars.size());
    } else {
      Copy();
      text_ += chars;
    }
  }
  // Before the block it stands in is read over.
  void Copy() {
    if (copied_) return;
    if (!view_.empty()) text_ = view_;  // text_ is empty until a chunk is copied
    copied_ = true;
  }
  void Show() {
    display_.ShowChunk(copied_ ? text_.view() : view_, may_hold_code_, !copied_);
    view_ = {};
    text_.clear();
    copied_ = may_hold_code_ = false;
  }

 private:
  Display& display_;
  std::string_view view_;
  text::Str text_;
  bool copied_ = false;
  bool may_hold_code_ = false;
};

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

// The usual line, shown at once: after its leading line feeds it ends with a carriage
// return in the block and holds no line feed, no code start and no chunk of 255
// characters or more, so its chunks follow each other in the block, and none fills up.
// Nothing (nullopt) where the line is not such a line: all of it but the leading line
// feeds is still ahead.
std::optional<bool> ShowPlainLine(Display& display, ByteReader& file) {
  std::string_view ahead = file.Buffered();
  std::size_t lead = 0;
  while (lead < ahead.size() && ahead[lead] == static_cast<char>(kLf)) ++lead;
  file.Skip(lead);
  ahead.remove_prefix(lead);
  std::size_t cr = ahead.find(static_cast<char>(kCr));
  if (cr == std::string_view::npos) return std::nullopt;
  std::string_view line = ahead.substr(0, cr);
  int chunks = PlainLineChunks(line, text::Str::kCapacity);
  if (chunks == 0) return std::nullopt;
  display.ShowPlainLine(line, chunks);
  file.Skip(cr + 1);
  return !line.empty();
}

// One line up to a carriage return, control-Z or the end, in chunks of at most 255
// characters; an ESC starts a new chunk, so an escape sequence is handed on from its
// start. Line feeds never show. Returns whether the line held anything.
bool ShowLine(Display& display, ByteReader& file) {
  if (!file.UsedUp()) {
    if (std::optional<bool> any = ShowPlainLine(display, file)) return *any;
  }
  Chunk chunk(display);
  bool any = false;
  for (;;) {
    if (file.UsedUp()) {  // the chunk is kept before the block is read over
      chunk.Copy();
      display.BlockDone();
    }
    std::string_view ahead = file.Buffered();
    if (ahead.empty()) break;
    std::uint8_t seen = 0;
    std::size_t plain = RunLength(ahead.substr(0, text::Str::kCapacity - chunk.size()), seen);
    any = any || plain != 0;
    chunk.Add(ahead.substr(0, plain), (seen & kCodeStart) != 0);
    file.Skip(plain);
    if (chunk.size() == text::Str::kCapacity) {
      chunk.Show();  // full: the run goes on in the next chunk
      continue;
    }
    if (plain == ahead.size()) continue;
    auto c = static_cast<std::uint8_t>(ahead[plain]);
    file.Skip(1);
    if (c == kCr) break;
    if (c == kLf) continue;
    any = true;
    chunk.Show();  // an ESC starts a chunk
    chunk.Add(ahead.substr(plain, 1), false);
  }
  chunk.Show();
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
  Display display(run);
  bool stop = false;
  bool first_line = true;
  while (opened && !AtEnd(display, file) && !stop && !run.state().DisplayAbort) {
    bool shown = ShowLine(display, file);
    // A file that starts with an empty line does not start with a blank line on screen.
    if (!AtEnd(display, file) && (shown || !first_line)) display.LineEnd();
    first_line = false;
    NoteStop(run, stop);
  }
  display.End();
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
    if (CallerLost(run)) CloseDoor(run, 0, "Lost carrier", true);
    PrintPlainLn(run, line);
    NoteStop(run, stop);
  }
  if (opened) file.Close();
  run.state().PagingOn = true;
  return opened;
}

}  // namespace kit
