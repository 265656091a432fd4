// Characters per second through the @-code interpreter on typical board texts: colour
// heavy art lines, macro lines, width-suffixed columns and plain text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kit/core/door_run.h"
#include "kit/output/expand_codes.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/testing/fake_clock.h"

namespace {

// A door run as after start-up, on a fake clock, for an ANSI caller.
struct BenchDoor {
  BenchDoor() {
    // The object and its state are allocated here, before any expansion uses the run; the fields
    // below supply the values that the macro and column lines ask for.
    run.object = std::make_unique<kit::DoorObject>();
    run.object->state = std::make_unique<kit::DoorState>();
    kit::DoorInfo& info = run.info;
    info.SetStr(kit::DoorInfo::kUserName, "Robert Callerson");
    info.SetStr(kit::DoorInfo::kUserLocation, "Springfield, USA");
    info.SetStr(kit::DoorInfo::kGraphicsMode, "ANS");
    info.SetI32(kit::DoorInfo::kSecondsLeft, 3599);
    info.SetI32(kit::DoorInfo::kCalls, 1234);
    info.SetU8(kit::DoorInfo::kSecurity, 110);
    info.SetU8(kit::DoorInfo::kNode, 3);
    info.SetBool(kit::DoorInfo::kLocalOnly, true);
    run.config.SetStr(kit::BoardConfig::kSysopName, "The Sysop");
    run.config.SetStr(kit::BoardConfig::kBoardName, "Some Board");
  }
  dos::FakeClock clock;
  dos::Dos dos;
  // Takes a reference to clock, so clock must stay declared above it, just as run must follow
  // machine and dos.
  pc::Machine machine{clock};
  kit::DoorRun run{machine, dos};
};

// Shared body of the four benchmarks. The door and the converted string are made once, outside the
// loop, so their cost is not timed.
void RunExpand(benchmark::State& state, const std::string& line) {
  BenchDoor door;
  const text::Str s(line);
  for (auto _ : state) {
    kit::ExpandedText parts = kit::ExpandCodes(door.run, s);
    // Keeps the optimizer from dropping an expansion whose result nobody reads.
    benchmark::DoNotOptimize(parts);
  }
  // Counts input characters, codes included, not the expanded text. The plain line has 82, so a
  // million iterations in two seconds would show 41 million a second.
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(s.size()),
                         benchmark::Counter::kIsRate);
}

const std::string kArtLine =
    "@X03           .@X01 .-------------------@X03--@X0B--@X03--@X0B-@X03 --- -@X0B -    - "
    "@X0F|@X07|@X08|@X1F#@X4E!@X07";
const std::string kMacroLine =
    "@X0EWelcome @USERNAME@ from @LOCATION@! @X0AYou have @TIMELEFT@ minutes left. "
    "@X07Node @NODE@, call @CALLS@, @TIME@ on @DATE@, sysop @SYSOP@ of @BOARDNAME@.";
const std::string kColumnLine =
    "@X0B@USERNAME:A20@ @X0A@SECURITY:B5@ @X0F@CALLS:B6@ @X0E@LOCATION:A18@ @X07@NODE:B3@";
// Without a single @ this line gives the base cost of scanning, against which the code-heavy lines
// can be judged.
const std::string kPlainLine =
    "The quick brown fox jumps over the lazy dog, then naps in the afternoon sun again.";

void BM_ExpandArtLine(benchmark::State& state) {
  RunExpand(state, kArtLine);
}
void BM_ExpandMacroLine(benchmark::State& state) {
  RunExpand(state, kMacroLine);
}
void BM_ExpandColumnLine(benchmark::State& state) {
  RunExpand(state, kColumnLine);
}
void BM_ExpandPlainLine(benchmark::State& state) {
  RunExpand(state, kPlainLine);
}

// Registration happens during static initialisation, before the main function at the end runs the
// benchmarks.
BENCHMARK(BM_ExpandArtLine);
BENCHMARK(BM_ExpandMacroLine);
BENCHMARK(BM_ExpandColumnLine);
BENCHMARK(BM_ExpandPlainLine);

}  // namespace

BENCHMARK_MAIN();
