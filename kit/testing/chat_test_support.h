// Test support for the chats: a door run on a small board in a temporary directory, keys
// typed one at a time as the chat takes them, and the local screen read back as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "kit/core/node_status.h"
#include "kit/testing/test_door.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/scan_codes.h"
#include "platform/testing/screen_text.h"
#include "platform/testing/temp_dir_for_tests.h"

namespace kit::testing {

using pc::testing::ScreenRow;

// PC scan codes of the sysop keys the chats meet.
using pc::scan::kAltH, pc::scan::kAltQ, pc::scan::kAltR, pc::scan::kAltS, pc::scan::kAltV;
using pc::scan::kF1, pc::scan::kF2, pc::scan::kF3, pc::scan::kF7, pc::scan::kPgUp, pc::scan::kUp;

// Keys handed to the keyboard one at a time: the next only when the keyboard buffer is
// empty and the gate (if any) allows it, so every key is taken in a pass of its own.
// A step may also be an action, run when the script reaches it, such as a byte the
// caller types; the gate then tells when the caller's byte has been taken.
class PacedKeys : public pc::KeySource {
 public:
  explicit PacedKeys(pc::BiosKeyboard& keyboard) : keyboard_(keyboard) {
    keyboard_.AttachSource(this);
  }
  ~PacedKeys() override { keyboard_.AttachSource(nullptr); }

  PacedKeys& Type(std::string_view s) {
    for (char c : s) steps_.push_back({static_cast<std::uint8_t>(c), false, {}});
    return *this;
  }
  PacedKeys& Key(std::uint8_t ch) {
    steps_.push_back({ch, false, {}});
    return *this;
  }
  PacedKeys& Extended(std::uint8_t scan) {
    steps_.push_back({0, true, {}});
    steps_.push_back({scan, true, {}});
    return *this;
  }
  PacedKeys& Then(std::function<void()> action) {
    steps_.push_back({0, false, std::move(action)});
    return *this;
  }
  // The caller types: each byte goes on the line through `feed` when its turn comes,
  // and the next step waits until the gate says the byte has been taken.
  PacedKeys& Caller(std::string_view bytes, std::function<void(std::string_view)> feed) {
    for (char c : bytes) {
      steps_.push_back({0, false, [feed, c] { feed(std::string_view(&c, 1)); }, true});
    }
    return *this;
  }
  void SetGate(std::function<bool()> gate) { gate_ = std::move(gate); }
  bool empty() const { return steps_.empty(); }

  std::optional<std::uint8_t> NextByte() override {
    // The scan code of an extended key follows its 0 at once.
    bool second_half = in_extended_;
    if (!second_half) {
      if (keyboard_.buffered() != 0 || (gate_ && !gate_())) return std::nullopt;
      while (!steps_.empty() && steps_.front().action) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step.action();
        if (step.waits) return std::nullopt;
      }
    }
    if (steps_.empty()) return Exhausted();
    Step step = steps_.front();
    steps_.pop_front();
    in_extended_ = step.extended && !second_half;
    return step.byte;
  }

 private:
  // A chat still running long after the script ended would spin for ever: fail the test
  // and type ESC to end it.
  std::optional<std::uint8_t> Exhausted() {
    if (++idle_polls_ < kMaxIdlePolls) return std::nullopt;
    if (idle_polls_ == kMaxIdlePolls) ADD_FAILURE() << "the chat did not end with the script";
    return std::uint8_t{27};
  }
  static constexpr int kMaxIdlePolls = 100000;

  struct Step {
    std::uint8_t byte;
    bool extended;
    std::function<void()> action;
    bool waits = false;  // after the action the script waits for the gate
  };
  pc::BiosKeyboard& keyboard_;
  std::deque<Step> steps_;
  std::function<bool()> gate_;
  bool in_extended_ = false;
  int idle_polls_ = 0;
};

// A board on a fresh host directory bound to drive C: string table, system, log and
// text directories, the sysop's and the caller's names, colours in strings 10 and 11.
class ChatBoard {
 public:
  explicit ChatBoard(TestDoor& door) : door_(door), root_(dir_.path()) {
    for (const char* dir : {"STRS", "SYS", "LOG", "TEXT"}) dir_.MakeDir(dir);
    door.dos.drives['C'] = root_.string();
    DoorRun& run = door.run;
    run.NodeNumber = 1;
    run.config.SetStr(BoardConfig::kSysopName, "Sam Sysop");
    run.config.SetStr(BoardConfig::kStringDir, "C:\\STRS");
    run.config.SetStr(BoardConfig::kSystemDir, "C:\\SYS");
    run.config.SetStr(BoardConfig::kCaptureDir, "C:\\LOG");
    run.config.SetStr(BoardConfig::kTextDir.At(1), "C:\\TEXT");
    run.info.SetStr(DoorInfo::kUserName, "Carol Caller");
    run.info.SetU8(DoorInfo::kLanguage, 1);
    run.info.SetStr(DoorInfo::kGraphicsMode, "ANS");
    run.info.SetU8(DoorInfo::kNode, 1);
    run.info.SetU8(DoorInfo::kPageLength, 24);
    run.info.SetStr(DoorInfo::kEnterTime, "12:00:00");
    run.info.SetI32(DoorInfo::kSecondsLeft, 3600);
    run.state().SecondsAllowed = 3600;
    SetString(10, "@X0F the sysop's colour");
    SetString(11, "@X0E the caller's colour");
  }
  // String-table entry 1 to 50 (the first block).
  void SetString(int entry, std::string_view s) {
    auto& slot = door_.run.object->block1->slots[entry - 1];
    slot[0] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) slot[i + 1] = static_cast<std::uint8_t>(s[i]);
  }
  // A file below the board's root, e.g. "TEXT/CHATSTAR.ANS".
  void WriteFile(const std::string& relative, std::string_view content) {
    std::ofstream out(root_ / relative, std::ios::binary);
    out << content;
  }
  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

 private:
  TestDoor& door_;
  dos::testing::TempDir dir_;
  std::filesystem::path root_;
};

// The rows of the screen from `first` to `last`, one line each.
inline std::string ScreenRows(const pc::TextVideo& video, int first, int last) {
  std::string s;
  for (int row = first; row <= last; ++row) s += ScreenRow(video, row) + "\n";
  return s;
}

}  // namespace kit::testing
