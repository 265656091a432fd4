// The board's records with a garbage image (the input repeated over each record's bytes):
// every named field reads and is a value the sysop's tool takes back; `doorkit show`
// prints every record, hides the password unless asked, and what it prints, written back
// as a board description, gives every field its value again. The door then runs on the
// garbage CONFIG and door record as a local node (port speed 0, as start-up makes a node
// without a port): every @-code but the conference lookups (they read the board's text
// files and have their own target) expands, and every status-bar page draws.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/core/node_status.h"
#include "kit/core/record_fields.h"
#include "kit/output/expand_codes.h"
#include "kit/output/status_bar.h"
#include "tools/doorkit/board_file.h"
#include "tools/doorkit/field_text.h"
#include "tools/doorkit/show.h"

namespace {

template <std::size_t N>
void Fill(kit::Record<N>& r, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  for (std::size_t i = 0; i < N; ++i) r.bytes()[i] = data[i % size];
}

bool SameValue(const kit::FieldValue& a, const kit::FieldValue& b) {
  if (const auto* x = std::get_if<double>(&a)) {
    const auto* y = std::get_if<double>(&b);
    return y &&
           (std::isnan(*x) ? std::isnan(*y) : *x == *y && std::signbit(*x) == std::signbit(*y));
  }
  return a == b;
}

template <std::size_t N>
void CheckFieldsRead(const kit::Record<N>& r, kit::FieldTable table) {
  for (const kit::RecordField& f : table) {
    fuzz::Check(f.offset + f.Width() <= N, "a field lies inside its record");
    const kit::FieldValue v = kit::GetField(r, f);
    std::string why;
    fuzz::Check(kit::FieldAccepts(f, v, why), "a field's value is one the tool takes back");
    fuzz::Check(!doorkit::FormatValue(f, v).empty(), "a field's value has a text");
  }
}

// "offset name value" lines of `doorkit show` as a section of board.toml.
std::string Section(const char* name, const std::vector<std::string>& lines) {
  std::string toml = std::string("[") + name + "]\n";
  for (const std::string& line : lines) {
    const std::size_t name_at = line.find(' ', line.find_first_not_of(' ')) + 1;
    const std::size_t name_end = line.find(' ', name_at);
    const std::size_t value_at = line.find_first_not_of(' ', name_end);
    toml += line.substr(name_at, name_end - name_at) + " = " + line.substr(value_at) + "\n";
  }
  return toml;
}

template <std::size_t N>
void CheckSameFields(const kit::Record<N>& shown, const kit::Record<N>& parsed,
                     kit::FieldTable table) {
  for (const kit::RecordField& f : table) {
    // "now" in the enter time is the tool's word for the present time.
    if (f.name == "enter_time" && kit::GetField(shown, f) == kit::FieldValue(std::string("now")))
      continue;
    fuzz::Check(SameValue(kit::GetField(shown, f), kit::GetField(parsed, f)),
                "a field shown and read back keeps its value");
  }
}

void CheckPasswordHidden(const std::vector<std::string>& hidden,
                         const std::vector<std::string>& shown, kit::FieldTable table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == "password")
      fuzz::Check(hidden[i].find("(hidden") != std::string::npos, "the password is hidden");
    else
      fuzz::Check(hidden[i] == shown[i], "only the password is hidden");
  }
}

template <typename R>
std::vector<std::string> Show(const R& r, kit::FieldTable table) {
  const std::vector<std::string> shown = doorkit::ShowRecord(r.bytes(), true);
  CheckPasswordHidden(doorkit::ShowRecord(r.bytes(), false), shown, table);
  fuzz::Check(shown.size() == table.size(), "one line per field");
  return shown;
}

void CheckShowAndReadBack(const kit::BoardConfig& config, const kit::DoorInfo& door,
                          const kit::NodeStatus& node) {
  const std::string toml = Section("config", Show(config, kit::BoardConfigFields())) +
                           Section("door", Show(door, kit::DoorInfoFields())) +
                           Section("node_status", Show(node, kit::NodeStatusFields()));
  doorkit::BoardDescription board;
  try {
    board = doorkit::ParseBoard(toml, "board.toml", "/nonexistent");
  } catch (const doorkit::BoardError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Check(false, "what `doorkit show` prints reads back as a board description");
  }
  CheckSameFields(config, board.config, kit::BoardConfigFields());
  CheckSameFields(door, board.door, kit::DoorInfoFields());
  fuzz::Check(board.node_status.has_value(), "the node status reads back");
  CheckSameFields(node, *board.node_status, kit::NodeStatusFields());
}

// Every code whose value comes from the records, the clock or the door's state, plain
// and with both width suffixes; @PAUSE@ and @HANGUP@ act and are left to their target.
constexpr const char* kCodeTexts[] = {
    "@BAUDSTR@@BOARDNAME@@BYTESAVAIL@@CALLS@@COMPUTER@@CPSDOWN@@CPSUP@@REALNAME@",
    "@LOCATION@@PHONE@@WHO1@@SYSOP@@LOCATED@@USERNAME@@SENTBY@@NAME@@ONLINEBAUD@@NODE@",
    "@NETNAME@@TIMELEFT@@TIME@@DATE@@PROTOCOL@@DLBYTES@@RATIOTYPE@@RATIO@@MSGLEFT@",
    "@MSGREAD@@LASTDATEON@@SECURITY@@UPBYTES@@DLFILES@@UPFILES@@X1F@CLS@@MCI1@",
    "@USERNAME:A5@|@USERNAME:B40@|@BYTESAVAIL:A3@|@UPBYTES:B9@|@SENTBY:B-3@|@CALLS:a0@",
};

void CheckDoorRuns(const kit::BoardConfig& config, const kit::DoorInfo& info) {
  fuzz::FuzzDoor door;
  kit::DoorRun& run = door.run();
  run.config = config;
  run.info = info;
  run.config.SetI32(kit::BoardConfig::kPortSpeed, 0);
  run.info.SetBool(kit::DoorInfo::kLocalOnly, true);
  for (const char* s : kCodeTexts) kit::ExpandCodes(run, text::Str(s));

  run.info.SetBool(kit::DoorInfo::kStatusBarShown, true);
  pc::Console& c = run.machine.console;
  c.Window(1, 3, 80, 25);
  c.GotoXY(7, 5);
  for (int page : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16}) {
    run.state().StatusPage = static_cast<std::uint8_t>(page);
    kit::DrawStatusBar(run);
    fuzz::Check(
        c.window_top() == 3 && c.window_bottom() == 25 && c.WhereX() == 7 && c.WhereY() == 5,
        "the status bar keeps the window and the cursor");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::BoardConfig config;
  kit::DoorInfo door;
  kit::NodeStatus node;
  Fill(config, data, size);
  Fill(door, data, size);
  Fill(node, data, size);
  CheckFieldsRead(config, kit::BoardConfigFields());
  CheckFieldsRead(door, kit::DoorInfoFields());
  CheckFieldsRead(node, kit::NodeStatusFields());
  CheckShowAndReadBack(config, door, node);
  CheckDoorRuns(config, door);
  return 0;
}
