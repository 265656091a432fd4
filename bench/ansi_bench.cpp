// Characters per second through the local ANSI emulator onto the emulated screen, side by
// side with libvterm drawing the same ANSI art onto its own screen.
//   ansi_bench [seconds per engine, default 1]
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/output/ansi_screen.h"
#include "kit/testing/test_door.h"
#include "text/cp437.h"

namespace {

using Clock = std::chrono::steady_clock;

// Loads the art into memory once, draws it through four engines and prints the median rate of
// each. main builds one door and three libvterm terminals of 25 rows by 80 columns, and wraps each
// drawing loop in a pass that Rate can repeat. Terminals are not reset between passes, so cursor
// and colours carry over from one file and one pass to the next. Every rate is counted in CP437
// characters, also for the UTF-8 corpus, whose byte count differs.
std::vector<std::string> LoadCorpus() {
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(DOORKIT_ANSI_DATA))
    if (e.path().extension() == ".ans") paths.push_back(e.path());
  // Directory order is unspecified; sorting makes every run draw the files in the same sequence.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> corpus;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string art = s.str();
    if (auto eof = art.find('\x1a'); eof != std::string::npos) art.resize(eof);
    corpus.push_back(art);
  }
  return corpus;
}

// Bytes under 0x80, escape included, pass through, so the ANSI sequences survive; a byte such as
// 0xC4 becomes the several bytes of its line-drawing character.
std::string ToUtf8(const std::string& art) {
  std::string out;
  for (unsigned char ch : art) {
    if (ch < 0x80)
      out += static_cast<char>(ch);
    else
      out += text::Cp437ToUtf8(ch);
  }
  return out;
}

// Characters a second of one pass over the corpus, run for `seconds`.
double Rate(double seconds, std::size_t chars_per_pass, const std::function<void()>& pass) {
  std::size_t passes = 0;
  auto start = Clock::now();
  double elapsed = 0;
  // At least one pass runs, even for zero seconds. The last pass may overrun, but its time is
  // counted: with 0.2 s asked and 0.15 s a pass, two passes are divided by 0.3 s.
  do {
    pass();
    ++passes;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return static_cast<double>(passes * chars_per_pass) / elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Obtaining the screen makes libvterm keep cells; without it only the parser and state work.
struct Vterm {
  explicit Vterm(bool with_screen, bool utf8) : vt(vterm_new(25, 80)) {
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    if (with_screen) {
      VTermScreen* screen = vterm_obtain_screen(vt);
      vterm_screen_reset(screen, 1);
    } else {
      vterm_state_reset(vterm_obtain_state(vt), 1);
    }
  }
  ~Vterm() { vterm_free(vt); }
  VTerm* vt;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::vector<std::string> corpus = LoadCorpus();
  std::vector<std::string> corpus_utf8;
  std::size_t chars = 0;
  for (const auto& art : corpus) {
    chars += art.size();
    corpus_utf8.push_back(ToUtf8(art));
  }
  std::printf("corpus: %zu files, %zu characters\n", corpus.size(), chars);

  kit::testing::TestDoor door;
  door.run.state().ScreenRows = 25;
  door.run.info.SetU8(kit::DoorInfo::kPageLength, 25);
  door.machine.console.ResetTextMode();
  kit::AnsiReset(door.run);
  Vterm screen_raw(true, false), screen_utf8(true, true), state_raw(false, false);
  auto feed = [&](Vterm& ref, const std::vector<std::string>& input) {
    // Holds references, so the terminal and corpus must outlive the engines array.
    return [&ref, &input] {
      for (const auto& art : input) vterm_input_write(ref.vt, art.data(), art.size());
    };
  };
  struct Engine {
    const char* name;
    std::function<void()> pass;
    std::vector<double> rates;
  } engines[] = {
      {"AnsiPutChar onto the emulated screen",
       [&] {
         for (const auto& art : corpus)
           for (char ch : art) kit::AnsiPutChar(door.run, static_cast<std::uint8_t>(ch));
       },
       {}},
      {"libvterm screen, the same bytes (8-bit)", feed(screen_raw, corpus), {}},
      {"libvterm screen, the bytes as UTF-8", feed(screen_utf8, corpus_utf8), {}},
      {"libvterm parser and state only (no cells)", feed(state_raw, corpus), {}},
  };
  // Rounds in turn, so a busy machine slows every engine alike; the median counts.
  constexpr int kRounds = 5;
  for (Engine& e : engines) e.pass();  // warm up
  // With the default of one second, each engine gets five turns of 0.2 s.
  for (int round = 0; round < kRounds; ++round)
    for (Engine& e : engines) e.rates.push_back(Rate(seconds / kRounds, chars, e.pass));
  // The emulator must stay first in the array, as the other rates are compared with it.
  double ours = Median(engines[0].rates);

  std::printf("%-46s %12s %8s\n", "engine", "chars/s", "ours is");
  for (const Engine& e : engines) {
    double rate = Median(e.rates);
    std::printf("%-46s %12.0f %7.2fx\n", e.name, rate, ours / rate);
  }
  return 0;
}
